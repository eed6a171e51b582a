#include "app/ScriptInterface.h"

#include "app/ScriptSetup.h"
#include "game/GameState.h"

// The family of what the game state adds as it starts (LoadLevel, its hooks).
constexpr const char* kGameFamily = "Game";

ScriptInterface::ScriptInterface() {
  scripts.SetQuiet(true);
  scripts.SetExtensionObserver([this](const std::string& name, ScriptManager::Engine* engine) {
    listing.Mark(name, engine);
  });
  AddScriptExtensions(scripts, resources, saved);
  scripts.Init();
  DeclareApplicationHooks(scripts);
  GameState::DeclareScriptInterface(scripts);
  listing.Mark(kGameFamily, scripts.GetEngine());
}
