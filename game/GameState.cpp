#include "game/GameState.h"

#include <angelscript.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "game/Entity.h"
#include "game/EntityApi.h"
#include "game/GameHooks.h"
#include "game/LevelLoader.h"
#include "game/WorkingPaths.h"
#include "script/calls/UserData.h"
#include "script/host/ScriptManager.h"

using namespace AngelScript;

namespace {

constexpr Timespan kBeat{1000000000};
constexpr float kTickVolume = 20.0f;
constexpr float kFailVolume = 40.0f;
constexpr float kSuccessVolume = 25.0f;

float Seconds(Timespan span) { return static_cast<float>(span.count()) / 1e9f; }

}  // namespace

GameState::GameState(LevelServices services, const sf::Font* font,
                     std::shared_ptr<const GameClock> clock)
    : clock(std::move(clock)),
      nextBeat(this->clock->Now()),
      beatPeriod(kBeat),
      services(services),
      font(font) {}

GameState::~GameState() {
  // Script destructors run while the level ends its entities: no load may start then.
  ++busy;
  if (services.scripts && services.scripts->GetEngine()) {
    asIScriptEngine* engine = services.scripts->GetEngine();
    if (user_data::Get<user_data::EngineKey::kLevel>(engine) == &level)
      user_data::Set<user_data::EngineKey::kLevel>(engine, nullptr);
    if (user_data::Get<user_data::EngineKey::kGameState>(engine) == this)
      user_data::Set<user_data::EngineKey::kGameState>(engine, nullptr);
  }
}

void GameState::LoadLevelFromScript(const std::string& path) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return;
  // Without a game state (at exit) there is nothing to load a level into.
  if (GameState* state = user_data::Get<user_data::EngineKey::kGameState>(context->GetEngine()))
    state->LoadLevel(path);
}

namespace {

GameState* StateOfScript() {
  asIScriptContext* context = asGetActiveContext();
  return context ? user_data::Get<user_data::EngineKey::kGameState>(context->GetEngine()) : nullptr;
}

void PauseFromScript(bool paused) {
  if (GameState* state = StateOfScript()) state->SetPaused(paused);
}

bool PausedFromScript() {
  GameState* state = StateOfScript();
  return state && state->Paused();
}

bool WonFromScript() {
  GameState* state = StateOfScript();
  return state && state->Ending();
}

float BeatFromScript() {
  GameState* state = StateOfScript();
  return state ? state->BeatProgress() : 0.0f;
}

void QuitFromScript() {
  if (GameState* state = StateOfScript()) state->AskToQuit();
}

void StartFromScript(const std::string& path) {
  if (GameState* state = StateOfScript()) state->StartLevel(path);
}

void TypeKeysFromScript(const std::string& keys) {
  if (GameState* state = StateOfScript()) state->TypeKeys(keys);
}

void RegisterOnce(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
  if (!engine->GetGlobalFunctionByDecl(declaration))
    engine->RegisterGlobalFunction(declaration, function, asCALL_CDECL);
}

}  // namespace

void GameState::DeclareScriptInterface(ScriptManager& scripts) {
  asIScriptEngine* engine = scripts.GetEngine();
  if (engine) {
    RegisterOnce(engine, "void LoadLevel(const string&in)", asFUNCTION(LoadLevelFromScript));
    RegisterOnce(engine, "void StartLevel(const string&in)", asFUNCTION(StartFromScript));
    RegisterOnce(engine, "void PauseGame(bool)", asFUNCTION(PauseFromScript));
    RegisterOnce(engine, "bool GamePaused()", asFUNCTION(PausedFromScript));
    RegisterOnce(engine, "void TypeKeys(const string&in)", asFUNCTION(TypeKeysFromScript));
    RegisterOnce(engine, "bool LevelWon()", asFUNCTION(WonFromScript));
    RegisterOnce(engine, "float BeatProgress()", asFUNCTION(BeatFromScript));
    RegisterOnce(engine, "void QuitGame()", asFUNCTION(QuitFromScript));
  }
  scripts.DeclareHook(kOnCommand);
  scripts.DeclareHook(kOnLevelEnd);
  scripts.SetPreBuildCallback(&AddScriptEntitySection);
}

void GameState::OnEnter(sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.zoom(0.5f);
  target->setView(view);

  if (ResourceManager* resources = services.resources) {
    // Started outside its folder, the game finds none of its files: say where it looked.
    const auto sound = [resources](const char* name) {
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
    tickSound = sound("tick.wav");
    failSound = sound("tick-fail.wav");
    successSound = sound("tick-success.wav");
  }
  if (ScriptManager* scripts = services.scripts) {
    asIScriptEngine* engine = scripts->GetEngine();
    // Reached through engine user data rather than bound to this object: the function
    // stays registered after the state is gone, and a script destructor run at exit may
    // still call it.
    user_data::Set<user_data::EngineKey::kGameState>(engine, this);
    DeclareScriptInterface(*scripts);
    user_data::Set<user_data::EngineKey::kLevel>(engine, &level);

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
  scripts->SetPreBuildCallback(nullptr);
  if (scripts->GetEngine())
    user_data::Set<user_data::EngineKey::kLevel>(scripts->GetEngine(), nullptr);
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
  return source && !(services.scripts && services.scripts->IsLoaded(path));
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
  if (level.walls.empty() || paused) return;
  if (ending) {
    // The level is won: a key now would be charged to it, or lost without a word.
    if (ignoredCue <= 0.0f) std::cout << "keys ignored: the level is won" << std::endl;
    ignoredCue = kCueDuration;
    return;
  }
  input += key;
  lastKey = clock->Now();
}

void GameState::TypeKeys(const std::string& keys) {
  for (const char key : keys)
    if (key == '0' || key == '1') Type(key);
}

void GameState::SetPaused(bool pause) {
  if (pause == paused) return;
  const Timestamp now = clock->Now();
  if (pause) {
    pausedAt = now;
  } else {
    // The beat resumes with as much of its second left as it had.
    const Timespan stood = now - pausedAt;
    nextBeat += stood;
    heldUntil += stood;
    lastKey += stood;
  }
  paused = pause;
}

void GameState::SetBeatPeriod(float seconds) {
  beatPeriod = Timespan(static_cast<Timespan::rep>(std::llround(seconds * 1e9)));
}

void GameState::Beat(Timestamp now) {
  // A single key typed just before the beat may be the first of two: wait for the
  // second a little, rather than split the command.
  if (held) RunCommand();  // a hold the next beat caught up with: it ends first
  // The first beat falls at once: nothing was typed toward it.
  const bool late = beaten && input.size() == 1 && nextBeat - lastKey <= kLateWindow;
  beaten = true;
  // A beat found late (a long frame) may have no grace left to wait.
  if (late && level.robot.program && now < nextBeat + kGrace) {
    held = true;
    heldUntil = nextBeat + kGrace;
  } else {
    RunCommand();
  }
  flash = kFlashDuration;
  flashHeld = held;
  nextBeat = now + beatPeriod;
  if (ballDirection > 0) {
    ballDirection = -1.0f;
    ballOffset = 100.0f;
  } else {
    ballDirection = 1.0f;
    ballOffset = 0.0f;
  }
}

void GameState::RunCommand() {
  held = false;
  if (Program* program = level.robot.program.get()) {
    // Copied: a hook may load another level, and the program with it.
    const std::string bits = input;
    input.clear();
    const std::string name = program->CommandName(bits);
    const bool executed = program->Execute(bits, level.robot);
    const sf::SoundBuffer* buffer = tickSound.get();
    float volume = kTickVolume;
    if (executed || !name.empty()) {
      // After the hook: a level it loads starts with an empty history, and this command,
      // which led there, is its first entry.
      if (!bits.empty() && services.scripts) services.scripts->CallHook(kOnCommand, bits, name);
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
  input.clear();
}

void GameState::Tick(const Timespan& step) {
  inFrame = true;
  if (paused) return;
  const Timestamp now = clock->Now();
  if (held && (input.size() >= 2 || now >= heldUntil)) RunCommand();
  if (now >= nextBeat) Beat(now);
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
      std::cout << "goals reached: the level is won" << std::endl;
      // What was typed toward the next beat would be charged to the won level.
      if (!input.empty()) ignoredCue = kCueDuration;
      input.clear();
      held = false;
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
    input.clear();
    ending = false;
    endTimer = 0.0f;
    RunPendingLoad();
    if (services.scripts) services.scripts->CallHook(kOnLevelEnd);
  }
}

void GameState::Update(const Timespan& elapsed) {
  inFrame = true;
  scriptFolder.Update(clock->Now());
  if (!paused) {
    const float s = Seconds(elapsed);
    if (ending) endTimer -= s;
    flash = flash > s ? flash - s : 0.0f;
    ignoredCue = ignoredCue > s ? ignoredCue - s : 0.0f;
    beatProgress = 1.0f - Seconds(nextBeat - clock->Now()) / Seconds(beatPeriod);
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
        input.clear();
        history.clear();
        held = false;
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
