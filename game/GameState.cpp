#include "game/GameState.h"

#include <angelscript.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Event.hpp>
#include <vector>

#include "app/Application.h"
#include "app/StateManager.h"
#include "app/watch/FileList.h"
#include "game/Entity.h"
#include "game/EntityApi.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

namespace {

constexpr Timespan kBeat{1000000000};
constexpr float kTickVolume = 20.0f;
constexpr float kFailVolume = 40.0f;
constexpr float kSuccessVolume = 25.0f;

float Seconds(Timespan span) { return static_cast<float>(span.count()) / 1e9f; }

bool EndsWith(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

GameState::GameState() : GameState(std::make_shared<SteadyGameClock>()) {}

GameState::GameState(std::shared_ptr<const GameClock> clock)
    : clock(std::move(clock)), nextBeat(this->clock->Now()) {}

GameState::~GameState() {
  // Script destructors run while the level ends its entities: no load may start then.
  ++busy;
  if (scripts && scripts->GetEngine()) {
    asIScriptEngine* engine = scripts->GetEngine();
    if (engine->GetUserData(kLevelUserData) == &level) engine->SetUserData(nullptr, kLevelUserData);
    if (engine->GetUserData(kGameStateUserData) == this)
      engine->SetUserData(nullptr, kGameStateUserData);
  }
}

void GameState::LoadLevelFromScript(const std::string& path) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return;
  // Without a game state (at exit) there is nothing to load a level into.
  if (auto* state = static_cast<GameState*>(context->GetEngine()->GetUserData(kGameStateUserData)))
    state->LoadLevel(path);
}

void GameState::OnEnter(sf::RenderTarget* target) {
  sf::View view = target->getView();
  view.zoom(0.5f);
  target->setView(view);

  Application& app = *manager->owner;
  level.app = &app;
  ResourceManager& resources = *app.Get<ResourceManager>();
  tickSound = resources.GetSoundBuffer("tick.wav");
  failSound = resources.GetSoundBuffer("tick-fail.wav");
  successSound = resources.GetSoundBuffer("tick-success.wav");
  font = app.Get<sf::Font>();

  scripts = app.Get<ScriptManager>();
  asIScriptEngine* engine = scripts->GetEngine();
  // Reached through engine user data rather than bound to this object: the function
  // stays registered after the state is gone, and a script destructor run at exit may
  // still call it.
  engine->SetUserData(this, kGameStateUserData);
  if (!engine->GetGlobalFunctionByDecl("void LoadLevel(const string&in)"))
    engine->RegisterGlobalFunction("void LoadLevel(const string&in)",
                                   asFUNCTION(LoadLevelFromScript), asCALL_CDECL);
  scripts->DeclareHook("OnCommand", "void f(const string&in, const string&in)");
  scripts->DeclareHook("OnLevelEnd", "void f()");
  scripts->SetPreBuildCallback(&AddScriptEntitySection);
  engine->SetUserData(&level, kLevelUserData);

  std::vector<std::string> files;
  ListFiles("Game", files, "*.as");
  for (const std::string& file : files) {
    scriptFiles.push_back(file);
    scripts->LoadFromFile(file);
  }
  LoadLevel("Tutorial1.lvl");
}

void GameState::OnLeave(sf::RenderTarget*) {
  if (!scripts) return;
  scripts->SetPreBuildCallback(nullptr);
  if (scripts->GetEngine()) scripts->GetEngine()->SetUserData(nullptr, kLevelUserData);
  for (const std::string& file : scriptFiles) scripts->Unload(file);
  // Entering again lists the folder afresh.
  scriptFiles.clear();
}

void GameState::OnEvent(const sf::Event& event) {
  if (level.walls.empty() || event.type != sf::Event::TextEntered) return;
  if (event.text.unicode == '0' || event.text.unicode == '1')
    input += static_cast<char>(event.text.unicode);
}

void GameState::Beat(Timestamp now) {
  if (Program* program = level.robot.program.get()) {
    // Copied: a hook may load another level, and the program with it.
    const std::string name = program->CommandName(input);
    const bool executed = program->Execute(input, level.robot);
    const sf::SoundBuffer* buffer = tickSound.get();
    float volume = kTickVolume;
    if (executed || !name.empty()) {
      history.push_front(name);
      if (history.size() > kHistoryLength) history.pop_back();
      if (!input.empty() && scripts) scripts->CallHook("OnCommand", input, name);
      const bool nop = name == "NOP";
      buffer = nop ? failSound.get() : successSound.get();
      volume = nop ? kFailVolume : kSuccessVolume;
    }
    if (buffer) sound.setBuffer(*buffer);
    sound.setVolume(volume);
    sound.play();
  }
  input.clear();
  nextBeat = now + kBeat;
  if (ballDirection > 0) {
    ballDirection = -1.0f;
    ballOffset = 100.0f;
  } else {
    ballDirection = 1.0f;
    ballOffset = 0.0f;
  }
}

void GameState::Tick(const Timespan& step) {
  const Timestamp now = clock->Now();
  if (now >= nextBeat) Beat(now);
  level.robot.Update(step);
  {
    Busy walk(*this);
    // Entities a script adds during the walk get their first tick on the next step.
    const std::size_t count = level.Entities().size();
    for (std::size_t i = 0; i < count && i < level.Entities().size(); ++i)
      level.Entities()[i]->Tick(step);
  }
  RunPendingLoad();

  if (!level.walls.empty() && !ending) {
    if (level.CountCompletedGoals() >= level.CountGoals()) {
      ending = true;
      endTimer = kEndDuration;
      return;
    }
  }
  if (ending && endTimer <= 0.0f) {
    {
      Busy reset(*this);
      level.Reset();
    }
    history.clear();
    input.clear();
    ending = false;
    endTimer = 0.0f;
    RunPendingLoad();
    if (scripts) scripts->CallHook("OnLevelEnd");
  }
}

void GameState::Update(const Timespan& elapsed) {
  if (ending) endTimer -= Seconds(elapsed);
  beatProgress = 1.0f - Seconds(nextBeat - clock->Now());
  tracks.Update(elapsed);
  {
    Busy walk(*this);
    const std::size_t count = level.Entities().size();
    for (std::size_t i = 0; i < count && i < level.Entities().size(); ++i)
      level.Entities()[i]->Update(elapsed);
  }
  RunPendingLoad();
}

void GameState::LoadLevel(const std::string& path) {
  if (busy > 0) {
    pendingLevel = path;
    return;
  }
  // The latest request wins over one left waiting.
  pendingLevel.reset();
  std::optional<std::string> next = path;
  // A load that scripts ask for during a load follows it, in a loop rather than deeper.
  // Levels that keep asking (one that loads itself from its own scripts) get the rest on
  // later steps and frames, so the game goes on between them.
  for (int loads = 0; next && loads < kChainedLoads; ++loads) {
    const std::string current = std::move(*next);
    next.reset();
    {
      Busy loading(*this);
      if (level.Load(current) && scripts) {
        for (const std::string& name : level.FileNames()) {
          if (!EndsWith(name, ".as")) continue;
          Level::File file = level.OpenFile(name);
          scripts->LoadFromStream(name, file);
        }
      }
      level.robot.tracks = &tracks;
    }
    next.swap(pendingLevel);
  }
  if (next) pendingLevel = std::move(next);
}

void GameState::RunPendingLoad() {
  if (busy > 0 || !pendingLevel) return;
  std::string path = std::move(*pendingLevel);
  pendingLevel.reset();
  LoadLevel(path);
}
