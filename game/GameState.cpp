#include "game/GameState.h"

#include <angelscript.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/Log.h"
#include "game/Entity.h"
#include "game/GameHooks.h"
#include "game/LevelLoader.h"
#include "game/UserData.h"
#include "game/WorkingPaths.h"
#include "script/host/ScriptManager.h"

using namespace AngelScript;

namespace {

constexpr float kTickVolume = 20.0f;
constexpr float kFailVolume = 40.0f;
constexpr float kSuccessVolume = 25.0f;

float Seconds(Timespan span) { return static_cast<float>(span.count()) / 1e9f; }

// The longest beat SetBeatPeriod takes, in seconds: far beyond play, and far from the
// clock's range.
constexpr float kLongestBeat = 3600.0f;

}  // namespace

GameState::GameState(LevelServices given, const sf::Font* interfaceFont,
                     std::shared_ptr<const GameClock> gameClock)
    : clock(std::move(gameClock)), beat(clock->Now()), services(given), font(interfaceFont) {}

GameState::~GameState() {
  // Script destructors run while the level ends its entities: no load may start then.
  ++busy;
  if (services.scripts && services.scripts->GetEngine()) {
    asIScriptEngine* engine = services.scripts->GetEngine();
    if (user_data::Get<user_data::kLevel>(engine) == &level)
      user_data::Set<user_data::kLevel>(engine, nullptr);
    if (user_data::Get<user_data::kGameState>(engine) == this)
      user_data::Set<user_data::kGameState>(engine, nullptr);
  }
}

void GameState::OnEnter(sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.zoom(0.5f);
  target->setView(view);

  if (ResourceManager* resources = services.resources) {
    // Started outside its folder, the game finds none of its files: say where it looked.
    const auto fetch = [resources](const char* name) {
      try {
        return resources->GetSoundBuffer(name);
      } catch (const std::runtime_error& e) {
        std::error_code error;
        if (std::filesystem::exists(name, error)) throw;
        throw std::runtime_error(std::string(e.what()) + " (no such file in " +
                                 std::filesystem::current_path(error).string() +
                                 "; the game runs in its content/ folder)");
      }
    };
    tickSound = fetch("tick.wav");
    failSound = fetch("tick-fail.wav");
    successSound = fetch("tick-success.wav");
  }
  if (ScriptManager* scripts = services.scripts) {
    asIScriptEngine* engine = scripts->GetEngine();
    // Reached through engine user data rather than bound to this object: the function
    // stays registered after the state is gone, and a script destructor run at exit may
    // still call it.
    user_data::Set<user_data::kGameState>(engine, this);
    DeclareScriptInterface(*scripts);
    user_data::Set<user_data::kLevel>(engine, &level);

    scriptFolder.SetHost(scripts);
    scriptFolder.LoadAll();
    levelSources.SetFaults(&scripts->Faults());
  }
  levelSources.Scan();
  LoadLevel("Tutorial1.lvl");
}

void GameState::OnLeave(sf::RenderTarget*) {
  ScriptManager* scripts = services.scripts;
  if (!scripts) return;
  scripts->Modules().SetPreBuildCallback(nullptr);
  if (scripts->GetEngine()) user_data::Set<user_data::kLevel>(scripts->GetEngine(), nullptr);
  // Entering again lists the folder afresh.
  scriptFolder.UnloadAll();
}

bool GameState::FileChanged(const std::string& written) {
  const std::string path = NormalPath(written);
  const bool source = levelSources.Changed(path, clock->Now());
  if (!levelPath.empty() && SamePath(path, levelPath)) {
    LoadLevel(levelPath);
    return true;
  }
  if (scriptFolder.Changed(path)) return true;
  // A file a source embeds may be a running script too: that one the caller reloads.
  return source && !(services.scripts && services.scripts->Modules().IsLoaded(path));
}

void GameState::FileRemoved(const std::string& removed) {
  const std::string path = NormalPath(removed);
  levelSources.Removed(path);
  scriptFolder.Removed(path, clock->Now());
}

void GameState::OnEvent(const sf::Event& event) {
  if (event.type != sf::Event::TextEntered) return;
  if (event.text.unicode == '0' || event.text.unicode == '1')
    Type(static_cast<char>(event.text.unicode));
}

void GameState::Type(char key) {
  if (level.walls.empty() || beat.Paused()) return;
  const Timestamp now = clock->Now();
  if (ending) {
    // The level is won: a key now would be charged to it, or lost without a word.
    if (ignoredCue <= 0.0f) Log::Out() << "keys ignored: the level is won" << std::endl;
    ignoredCue = kCueDuration;
    lastIgnoredKey = now;
    return;
  }
  // A command typed across the level change is the won level's, all of it: its second
  // key, this close behind the first, is not the next level's first.
  const bool trailing = lastIgnoredKey && now - *lastIgnoredKey <= beat.LateWindow();
  lastIgnoredKey.reset();
  if (trailing) return;
  beat.Key(key, now);
}

void GameState::TypeKeys(const std::string& keys) {
  for (const char key : keys)
    if (key == '0' || key == '1') Type(key);
}

void GameState::SetPaused(bool pause) { beat.SetPaused(pause, clock->Now()); }

void GameState::SetBeatPeriod(float seconds) {
  if (!(seconds > 0.0f && seconds <= kLongestBeat))
    throw std::invalid_argument("the beat's period must be more than 0 and at most " +
                                std::to_string(static_cast<int>(kLongestBeat)) + " seconds");
  beat.SetPeriod(std::chrono::duration_cast<Timespan>(std::chrono::duration<double>(seconds)));
}

void GameState::SwingBall() {
  if (ballDirection > 0) {
    ballDirection = -1.0f;
    ballOffset = 100.0f;
  } else {
    ballDirection = 1.0f;
    ballOffset = 0.0f;
  }
}

void GameState::RunCommand() {
  // Taken out: a hook may load another level, and the program with it.
  const std::string bits = beat.TakeKeys();
  if (Program* program = level.robot.program.get()) {
    const std::string name = program->CommandName(bits);
    const bool executed = program->Execute(bits, level.robot);
    const sf::SoundBuffer* buffer = tickSound.get();
    float volume = kTickVolume;
    if (executed || !name.empty()) {
      // After the hook: a level it loads starts with an empty history, and this command,
      // which led there, is its first entry.
      if (!bits.empty() && services.scripts) services.scripts->Hooks().Call(kOnCommand, bits, name);
      history.push_front(name);
      if (history.size() > kHistoryLength) history.pop_back();
      const bool nop = name == "NOP";
      buffer = nop ? failSound.get() : successSound.get();
      volume = nop ? kFailVolume : kSuccessVolume;
    }
    if (buffer) sound.setBuffer(*buffer);
    sound.setVolume(volume);
    sound.play();
  }
  // Keys a hook typed meanwhile came after the command was read; this beat is spent.
  beat.TakeKeys();
}

void GameState::Tick(const Timespan& step) {
  inFrame = true;
  if (beat.Paused()) return;
  const Timestamp now = clock->Now();
  // A command's hook may load a level (another program) or pause: asked afresh each time.
  while (const BeatRules::Due due = beat.Next(now, level.robot.program != nullptr)) {
    if (due.command) RunCommand();
    if (due.beat) SwingBall();
  }
  level.robot.Update(step);
  {
    Busy walk(*this);
    // Entities a script adds during the walk get their first tick on the next step, and
    // learn where the robot is then.
    const std::size_t count = level.Entities().size();
    const sf::Vector2f robot = level.robot.getPosition();
    for (std::size_t i = 0; i < count && i < level.Entities().size(); ++i)
      level.Entities()[i]->NoteRobot(RobotInReach(level, *level.Entities()[i], robot));
    for (std::size_t i = 0; i < count && i < level.Entities().size(); ++i)
      level.Entities()[i]->Tick(step);
  }
  RunPendingLoad();

  if (!level.walls.empty() && !ending) {
    if (level.CountCompletedGoals() >= level.CountGoals()) {
      ending = true;
      endTimer = kEndDuration;
      Log::Out() << "goals reached: the level is won" << std::endl;
      // What was typed toward the next beat would be charged to the won level.
      if (!beat.Keys().empty()) ignoredCue = kCueDuration;
      beat.Drop();
      return;
    }
  }
  if (ending && endTimer <= 0.0f) {
    {
      Busy reset(*this);
      level.Reset();
    }
    levelPath.clear();
    history.clear();
    beat.Drop();
    ending = false;
    endTimer = 0.0f;
    // The cue speaks of the won level: the next one does not start with it.
    ignoredCue = 0.0f;
    RunPendingLoad();
    if (services.scripts) services.scripts->Hooks().Call(kOnLevelEnd);
  }
}

void GameState::Update(const Timespan& elapsed) {
  inFrame = true;
  scriptFolder.Update(clock->Now());
  if (!beat.Paused()) {
    const float s = Seconds(elapsed);
    if (ending) endTimer -= s;
    ignoredCue = ignoredCue > s ? ignoredCue - s : 0.0f;
    const Timestamp now = clock->Now();
    beatProgress = beat.Progress(now);
    flash = beat.Flash(now);
    tracks.Update(elapsed);
    Busy walk(*this);
    const std::size_t count = level.Entities().size();
    for (std::size_t i = 0; i < count && i < level.Entities().size(); ++i)
      level.Entities()[i]->Update(elapsed);
  }
  RunPendingLoad();
  // The frame is over: a load left for it runs from the next step on.
  waitsForFrame = false;
  inFrame = false;
}

void GameState::LoadLevel(const std::string& path) { Load(path, false); }

void GameState::StartLevel(const std::string& path) { Load(path, true); }

void GameState::Load(const std::string& path, bool afresh) {
  if (busy > 0) {
    // Whether it starts afresh goes with the request: a plain load that replaces a
    // restart waiting is a plain load.
    pendingLevel = path;
    pendingAfresh = afresh;
    return;
  }
  // The latest request wins over one left waiting.
  pendingLevel.reset();
  {
    Busy loading(*this);
    // The level's own scripts see its file while it loads; a file that is no level
    // leaves the level, and its name, as they were. Copied, not exchanged: `path` may be
    // levelPath itself (the file in play rewritten).
    std::string previous = levelPath;
    levelPath = path;
    if (LevelLoader(services).Load(level, path)) {
      if (afresh) {
        beat.Drop();
        history.clear();
        ending = false;
        endTimer = 0.0f;
      }
    } else {
      levelPath = std::move(previous);
    }
    level.robot.tracks = &tracks;
  }
  // A load that scripts asked for during this one (a level that loads itself from its
  // own scripts, or from an entity's destructor) waits for the next frame: the window's
  // events are read in between, so no chain of loads can keep the game from answering.
  if (pendingLevel && inFrame) waitsForFrame = true;
}

void GameState::RunPendingLoad() {
  if (busy > 0 || !pendingLevel || waitsForFrame) return;
  std::string path = std::move(*pendingLevel);
  pendingLevel.reset();
  Load(path, pendingAfresh);
}
