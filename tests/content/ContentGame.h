#pragma once
// The real game content in a scratch working directory: the game scripts of
// content/Game, every level built afresh from content/levels with the level tool, the
// sounds and the font. A game state runs on it with a clock the test moves, one fixed
// step at a time, the way the main loop would.

#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ApplicationHooks.h"
#include "game/GameClock.h"
#include "game/GameState.h"
#include "script_api/UserData.h"
#include "tests/game/GameFixture.h"
#include "tests/game/GameStateProbe.h"
#include "tools/lvltool/LevelTool.h"

namespace content {

namespace fs = std::filesystem;

inline const fs::path kContent = CONTENT_DIR;
inline const fs::path kSources = fs::path(CONTENT_DIR) / "levels";

class StepClock : public GameClock {
 public:
  Timestamp Now() const override { return now; }
  Timestamp now{Timespan(5000000000)};
};

// A level's solution: one token per beat, what the player types during that second.
// "." types nothing, ".*N" stands for N such beats, "#" starts a comment.
struct Solution {
  std::vector<std::string> beats;
  int Commands() const {
    int n = 0;
    for (const std::string& beat : beats) n += beat.empty() ? 0 : 1;
    return n;
  }
};

// False, with the reason in `error`, for a token that is neither a wait nor a string
// of the characters 0 and 1.
inline bool ParseSolution(const std::string& text, Solution& out, std::string& error);
inline bool ReadSolution(const std::string& level, Solution& out, std::string& error);

// The names (without extension) of the level sources, sorted.
inline std::vector<std::string> LevelNames();

class ContentGame {
 public:
  static constexpr Timespan kStep{15000000};

  // Needs a display for its render target; check HasDisplay first.
  ContentGame();
  ~ContentGame();
  ContentGame(const ContentGame&) = delete;
  ContentGame& operator=(const ContentGame&) = delete;

  static bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

  // Enters the game state: the game scripts load, then "Tutorial1.lvl".
  void Enter();

  // One fixed step and one frame update, as the main loop runs them; the clock moves
  // by `clockStep`, so a beat falls every ceil(1 s / clockStep) steps.
  void Step();
  // Steps until the next beat has fallen; false when none fell within `limit` steps.
  bool StepToBeat(int limit = 200);
  // A typed character: to the state, then to the "Text.Entered" hook.
  void Key(char c);
  // A key pressed and released, as the main loop passes it to the "Keyboard.Key" hook.
  void Press(sf::Keyboard::Key key);
  // One beat of a solution: types it, then steps until the beat has taken it.
  bool Play(const std::string& beat);
  // Draws one frame into `target` as the main loop does: the world, then the interface.
  void DrawFrame();

  ScriptManager& Scripts() { return game.Scripts(); }
  // The saved data the "Storage" namespace works on (in memory); fill it before Enter.
  SaveStore& Saved() { return game.saved; }
  FakeFileSystem& SavedFiles() { return game.savedFiles; }
  GameState& State() { return *state; }
  Level& CurrentLevel() { return state->CurrentLevel(); }
  std::string Out() const { return game.Out(); }
  std::string Err() const { return game.Err(); }
  int Count(const std::string& text) const;

  Timespan clockStep = kStep;
  sf::RenderTexture target;  // 800 x 600, like the window; outlives the application

 private:
  std::shared_ptr<StepClock> clock = std::make_shared<StepClock>();
  GameApp game;
  GameState* state = nullptr;
  sf::View worldView;
  sf::View uiView;
};

// Definitions: the test build compiles only *_test.cpp files, so they live here.

namespace detail {

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool IsBits(const std::string& token) {
  return !token.empty() && token.find_first_not_of("01") == std::string::npos;
}

}  // namespace detail

inline bool ParseSolution(const std::string& text, Solution& out, std::string& error) {
  out.beats.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string token;
    while (words >> token) {
      if (token == ".") {
        out.beats.emplace_back();
      } else if (token.rfind(".*", 0) == 0 && token.size() > 2 &&
                 token.find_first_not_of("0123456789", 2) == std::string::npos) {
        out.beats.insert(out.beats.end(), std::stoul(token.substr(2)), std::string());
      } else if (detail::IsBits(token)) {
        out.beats.push_back(token);
      } else {
        error = "line " + std::to_string(number) + ": '" + token + "' is not a beat";
        return false;
      }
    }
  }
  if (out.Commands() == 0) {
    error = "no command";
    return false;
  }
  return true;
}

inline bool ReadSolution(const std::string& level, Solution& out, std::string& error) {
  const fs::path path = kSources / (level + ".solution");
  if (!fs::is_regular_file(path)) {
    error = "no file " + path.string();
    return false;
  }
  return ParseSolution(detail::ReadFile(path), out, error);
}

inline std::vector<std::string> LevelNames() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(kSources))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline ContentGame::ContentGame() {
  if (!target.create(800, 600)) throw std::runtime_error("no render texture");
  const fs::path here = game.directory.path;
  fs::copy(kContent / "Game", here / "Game", fs::copy_options::recursive);
  fs::copy_file(kContent / "FiraSans-Regular.otf", here / "FiraSans-Regular.otf");
  for (const std::string& name : LevelNames()) {
    std::ostringstream out, err;
    const int status = lvltool::Run(
        {"build", (kSources / (name + ".txt")).string(), "-o", (here / (name + ".lvl")).string()},
        out, err);
    if (status != 0) throw std::runtime_error("level " + name + " does not build: " + err.str());
  }
  // As the application does at start-up: texts get the default font.
  sf::Font& font = *game.app.Get<sf::Font>();
  font.loadFromFile("FiraSans-Regular.otf");
  user_data::Set<user_data::kDefaultFont>(game.Engine(), &font);
}

inline ContentGame::~ContentGame() = default;

inline void ContentGame::Enter() {
  // The main loop's views: a world 2500 units high (the state zooms it), the interface
  // in pixels.
  target.setView(sf::View(sf::Vector2f(0, 0), sf::Vector2f(2500.0f * 800 / 600, 2500)));
  uiView = target.getDefaultView();
  game.app.States().target = &target;
  state = new GameState(game.Services(), game.app.Get<sf::Font>(), clock);
  game.app.States().SetState(state, false);  // owned by the state manager from here
  worldView = target.getView();
}

inline void ContentGame::Step() {
  clock->now += clockStep;
  state->Tick(kStep);
  Scripts().Hooks().CallByName("Tick", kStep);
  state->Update(kStep);
  Scripts().Hooks().CallByName("Update", kStep);
}

inline bool ContentGame::StepToBeat(int limit) {
  const float direction = GameStateProbe(*state).BallDirection();
  for (int i = 0; i < limit; ++i) {
    Step();
    if (GameStateProbe(*state).BallDirection() != direction) return true;
  }
  return false;
}

inline void ContentGame::Key(char c) {
  sf::Event event;
  event.type = sf::Event::TextEntered;
  event.text.unicode = static_cast<sf::Uint32>(static_cast<unsigned char>(c));
  state->OnEvent(event);
  Scripts().Hooks().CallByName("Text.Entered", static_cast<std::uint32_t>(event.text.unicode));
}

inline void ContentGame::Press(sf::Keyboard::Key key) {
  Scripts().Hooks().Call(kKeyboardKeyHook, key, true);
  Scripts().Hooks().Call(kKeyboardKeyHook, key, false);
}

inline bool ContentGame::Play(const std::string& beat) {
  for (char c : beat) Key(c);
  return StepToBeat();
}

inline void ContentGame::DrawFrame() {
  sf::RenderTarget* t = &target;
  target.clear(sf::Color::Black);
  target.setView(worldView);
  state->Draw(t);
  Scripts().Hooks().CallByName("Draw", t);
  worldView = target.getView();
  target.setView(uiView);
  state->DrawUI(t);
  Scripts().Hooks().CallByName("DrawUI", t);
  target.display();
}

inline int ContentGame::Count(const std::string& text) const {
  const std::string out = Out();
  int n = 0;
  for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

}  // namespace content
