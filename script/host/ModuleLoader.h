#pragma once
// Loading, reloading and unloading script modules, with the state of a reloaded module
// carried into its new build.
//
// Every text is built in the scratch module first; only a build that succeeded takes
// the script's name, so a text with errors never disturbs the module that runs.

#include <angelscript.h>
#include <scriptbuilder.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/guards/ScriptTokens.h"

namespace sf {
class InputStream;
}
class FaultLog;
class HookTable;
class ReloadTracker;
class TimeBudget;

class ModuleLoader {
 public:
  using PreBuildCallback = std::function<bool(AngelScript::asIScriptModule*)>;
  // Gives the text of an include as it was written (`#include "name"`) and the section
  // name it builds under; false when the reader has no such text, which is then looked
  // for on disk.
  using IncludeReader =
      std::function<bool(const std::string& include, std::string& section, std::string& text)>;

  // The parts are the host's and outlive the loader.
  ModuleLoader(ReloadTracker& tracker, HookTable& hooks, TimeBudget& budget, FaultLog& faults)
      : tracker(tracker), hooks(hooks), budget(budget), faults(faults) {}
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // Nothing loads before the engine is started.
  void Start(AngelScript::asIScriptEngine* started) { engine = started; }

  bool LoadFromFile(const std::string& name);
  bool LoadFromStream(const std::string& name, sf::InputStream& stream,
                      const IncludeReader* reader = nullptr);
  bool LoadFromMemory(const std::string& name, const char* text, std::size_t length,
                      const IncludeReader* reader = nullptr);
  // Builds the text as a load would (checks, includes, the pre-build callback) and
  // keeps nothing: no module changes, nothing runs. The engine's messages say why not.
  bool Check(const std::string& name, const char* text, std::size_t length,
             const IncludeReader* reader = nullptr);
  // The same for a file, read as LoadFromFile reads it; one that cannot be read is an
  // error message of its own.
  bool CheckFile(const std::string& name);
  // The loaded scripts (names as given) whose last build included the file.
  std::vector<std::string> ModulesIncluding(const std::string& path) const;
  bool IsLoaded(const std::string& name) const;
  // Lets go of the script's objects and forgets the file; the module stays until the
  // next load of the name. A full collection follows, unless the program is quitting.
  void Unload(const std::string& name);
  // The program is quitting: unloads from here on collect nothing, since each collection
  // would go over every object of the engine for what DiscardAll frees in one pass.
  void BeginQuit() { quitting = true; }
  void SetPreBuildCallback(PreBuildCallback callback) { preBuildCallback = std::move(callback); }
  // On quitting, once nothing else holds script objects: discards every module, each
  // with its garbage chains broken first, so the engine frees them in one pass.
  void DiscardAll();

 private:
  // Builds the text into the scratch module; the names of its sections and the files it
  // included from disk are added to the lists.
  bool BuildScratch(const std::string& name, const char* text, std::size_t length,
                    const IncludeReader* reader, std::vector<std::string>& sectionNames,
                    std::set<std::string>& includedFiles);
  void ForgetObjectsOf(AngelScript::asIScriptModule* module, const std::string& file);

  AngelScript::asIScriptEngine* engine = nullptr;  // the host's
  ReloadTracker& tracker;
  HookTable& hooks;
  TimeBudget& budget;
  FaultLog& faults;
  std::unordered_map<std::string, std::string> loadedFiles;  // lower-case name -> as given
  // Lower-case name -> the files (absolute) that its last build included from disk.
  std::unordered_map<std::string, std::set<std::string>> includes;
  PreBuildCallback preBuildCallback;
  bool quitting = false;
  AngelScript::CScriptBuilder builder;
  // The tokens of the script text being built; its room is kept from load to load.
  std::vector<ScriptToken> tokens;
};
