#pragma once
// Loading, reloading and unloading script modules, with the state of a reloaded module
// carried into its new build.
//
// Every text is built in the scratch module first; only a build that succeeded is
// moved, as bytecode, into a fresh module under the script's name, so a text with
// errors never disturbs the module that runs.

#include <angelscript.h>
#include <scriptbuilder.h>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace sf {
class InputStream;
}
class HookTable;
class ReloadTracker;
class TimeBudget;

class ModuleLoader {
 public:
  using PreBuildCallback = std::function<bool(AngelScript::asIScriptModule*)>;

  // The parts are the host's and outlive the loader.
  ModuleLoader(ReloadTracker& tracker, HookTable& hooks, TimeBudget& budget)
      : tracker(tracker), hooks(hooks), budget(budget) {}
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // Nothing loads before the engine is started.
  void Start(AngelScript::asIScriptEngine* started) { engine = started; }

  bool LoadFromFile(const std::string& name);
  bool LoadFromStream(const std::string& name, sf::InputStream& stream);
  bool LoadFromMemory(const std::string& name, const char* text, std::size_t length);
  bool IsLoaded(const std::string& name) const;
  void Unload(const std::string& name);
  void SetPreBuildCallback(PreBuildCallback callback) { preBuildCallback = std::move(callback); }

 private:
  void ForgetObjectsOf(AngelScript::asIScriptModule* module);

  AngelScript::asIScriptEngine* engine = nullptr;  // the host's
  ReloadTracker& tracker;
  HookTable& hooks;
  TimeBudget& budget;
  std::unordered_map<std::string, std::string> loadedFiles;  // lower-case name -> as given
  PreBuildCallback preBuildCallback;
  AngelScript::CScriptBuilder builder;
  // The highest function id seen by the constant scan of a load (BytecodeStore.h).
  int highestFunctionId = 0;
};
