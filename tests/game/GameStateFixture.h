#pragma once
// A game state entered on a render texture, with a clock the test moves by hand, in a
// working directory where the test writes "Game/*.as" and the level files first.

#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Event.hpp>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/GameClock.h"
#include "game/GameState.h"
#include "tests/game/GameFixture.h"
#include "tests/game/GameStateProbe.h"
#include "tests/game/LevelWriter.h"

// How often `what` occurs in `text` (overlaps counted).
inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class FakeClock : public GameClock {
 public:
  Timestamp Now() const override { return now; }
  void Advance(Timespan span) { now += span; }
  Timestamp now{Timespan(5000000000)};
};

class GameStateTest : public ::testing::Test {
 protected:
  static constexpr Timespan kStep{15000000};
  static constexpr Timespan kSecond{1000000000};

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(target.create(200, 150));
  }

  // A level of 10 x 10 cells of 32 units, all floor, the robot on (8, 8) facing +x.
  static LevelWriter Board() {
    LevelWriter w;
    w.Board(10, 10);
    w.startX = 8;
    w.startY = 8;
    return w;
  }
  void WriteLevel(const std::string& name, const LevelWriter& w) {
    game.directory.Write(name, w.Bytes());
  }
  void Enter() {
    game.app.States().target = &target;
    state = new GameState(game.Services(), game.app.Get<sf::Font>(), clock);
    game.app.States().SetState(state, false);  // owned by the state manager from here
  }
  void Type(const std::string& keys) {
    for (char key : keys) {
      sf::Event event;
      event.type = sf::Event::TextEntered;
      event.text.unicode = static_cast<sf::Uint32>(static_cast<unsigned char>(key));
      state->OnEvent(event);
    }
  }
  // One fixed step on the next beat.
  void Beat() {
    clock->Advance(kSecond);
    state->Tick(kStep);
  }
  // What only tests read of the state.
  GameStateProbe Inspect() const { return GameStateProbe(*state); }
  sf::Image Picture() {
    target.display();
    return target.getTexture().copyToImage();
  }

  sf::RenderTexture target;  // outlives the application, whose states leave on it
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  GameApp game;
  GameState* state = nullptr;
};

// A game script that reports the two game hooks.
constexpr const char* kListenerScript = R"(
  class Listener {
    void Bind() { Hooks::Add("OnCommand", "Heard"); Hooks::Add("OnLevelEnd", "Ended"); }
    void Heard(const string&in input, const string&in name) { println("command " + input + " " + name); }
    void Ended() { println("level end"); }
  }
  Listener listener;
  void OnLoad() { listener.Bind(); }
)";
