#pragma once
// An application whose script host has the whole game interface, running in a working
// directory of its own that holds the game's sounds (and whatever a test writes).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/ScriptSetup.h"
#include "game/Level.h"
#include "game/LevelLoader.h"
#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"
#include "storage/FakeFileSystem.h"
#include "storage/SaveStore.h"
#include "support/ScriptHarness.h"

class ScratchDirectory {
 public:
  ScratchDirectory() : previous(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kestrunel-game-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    for (const char* sound : {"tick.wav", "tick-fail.wav", "tick-success.wav", "goal.wav"})
      std::filesystem::copy_file(std::filesystem::path(CONTENT_DIR) / sound, path / sound);
    std::filesystem::current_path(path);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  void Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  void Write(const std::string& name, const std::vector<char>& bytes) const {
    Write(name, std::string(bytes.begin(), bytes.end()));
  }

  std::filesystem::path path;

 private:
  std::filesystem::path previous;
};

class GameApp {
 public:
  // `before` may add extensions and hooks before the host starts.
  explicit GameApp(const std::function<void(ScriptManager&)>& before = {}) {
    app.StartServices();
    AddScriptExtensions(Scripts(), Resources(), saved);
    if (before) before(Scripts());
    Scripts().Init();
    DeclareApplicationHooks(Scripts());
  }

  ScriptManager& Scripts() { return *app.Get<ScriptManager>(); }
  ResourceManager& Resources() { return *app.Get<ResourceManager>(); }
  LevelServices Services() const { return app.GameServices(); }
  // Loads the bytes into the level with the application's services, as the game does.
  bool LoadLevel(Level& level, const std::vector<char>& bytes) const {
    return LevelLoader(Services()).LoadBytes(level, bytes.data(), bytes.size());
  }
  AngelScript::asIScriptEngine* Engine() { return Scripts().GetEngine(); }
  bool LoadScript(const std::string& name, const std::string& text) {
    return Scripts().LoadFromMemory(name, text.data(), text.size());
  }
  std::string Out() const { return capture.Out(); }
  std::string Err() const { return capture.Err(); }

  OutputCapture capture;  // first: the application prints while it starts
  ScratchDirectory directory;
  // The "Storage" namespace works on this store, in memory, in "/data"; it outlives the
  // application's engine.
  FakeFileSystem savedFiles;
  SaveStore saved{savedFiles, "/data"};
  Application app;
};

// Runs a global function of a module; false when it did not finish, with the script
// exception's text in `exception`.
inline bool RunFunction(AngelScript::asIScriptModule* module, const std::string& declaration,
                        std::string* exception = nullptr) {
  using namespace AngelScript;
  asIScriptFunction* function = module ? module->GetFunctionByDecl(declaration.c_str()) : nullptr;
  if (!function) {
    if (exception) *exception = "no function " + declaration;
    return false;
  }
  asIScriptContext* context = module->GetEngine()->RequestContext();
  context->Prepare(function);
  const int result = context->Execute();
  if (exception) *exception = result == asEXECUTION_EXCEPTION ? context->GetExceptionString() : "";
  context->Unprepare();
  module->GetEngine()->ReturnContext(context);
  return result == asEXECUTION_FINISHED;
}
