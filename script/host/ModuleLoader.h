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

#include "base/ScriptName.h"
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
  // What a check, and the game's start, say of a script file that cannot be read.
  static constexpr const char* kUnreadableFile = "The file cannot be read";
  // Gives the text of an include as it was written (`#include "name"`) and the section
  // name it builds under; false when the reader has no such text, which is then looked
  // for on disk.
  using IncludeReader =
      std::function<bool(const std::string& include, std::string& section, std::string& text)>;

  // The parts are the host's and outlive the loader.
  ModuleLoader(ReloadTracker& reloads, HookTable& hookTable, TimeBudget& watch, FaultLog& log)
      : tracker(reloads), hooks(hookTable), budget(watch), faults(log) {}
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // Nothing loads before the engine is started.
  void Start(AngelScript::asIScriptEngine* started) { engine = started; }

  // A file that cannot be read is a fault of a running script (whose build stays), and
  // of any other when `sayUnreadable` (a game script the game was told to run).
  bool LoadFromFile(const ScriptName& name, bool sayUnreadable = false);
  bool LoadFromStream(const ScriptName& name, sf::InputStream& stream,
                      const IncludeReader* reader = nullptr);
  bool LoadFromMemory(const ScriptName& name, const char* text, std::size_t length,
                      const IncludeReader* reader = nullptr);
  // Builds the text as a load would (checks, includes, the pre-build callback) and
  // keeps nothing: no module changes, nothing runs. The engine's messages say why not.
  bool Check(const ScriptName& name, const char* text, std::size_t length,
             const IncludeReader* reader = nullptr);
  // The same for a file, read as LoadFromFile reads it; one that cannot be read is an
  // error message of its own.
  bool CheckFile(const ScriptName& name);
  // The loaded scripts (names as first loaded) whose last build included the file.
  std::vector<ScriptName> ModulesIncluding(const std::string& path) const;
  bool IsLoaded(const ScriptName& name) const;
  // Lets go of the script's objects and forgets the file; the module stays until the
  // next load of the name. A full collection follows, unless the program is quitting.
  void Unload(const ScriptName& name);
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
  bool BuildScratch(const ScriptName& name, const char* text, std::size_t length,
                    const IncludeReader* reader, std::vector<std::string>& sectionNames,
                    std::set<std::string>& includedFiles);
  // `file` is empty for a module that is no script's (yet).
  void ForgetObjectsOf(AngelScript::asIScriptModule* module, const ScriptName& file);

  AngelScript::asIScriptEngine* engine = nullptr;  // the host's
  ReloadTracker& tracker;
  HookTable& hooks;
  TimeBudget& budget;
  FaultLog& faults;
  // Each loaded script by its key, as named at its first load.
  std::unordered_map<std::string, ScriptName> loadedFiles;
  // A script's key -> the files (absolute) that its last build included from disk.
  std::unordered_map<std::string, std::set<std::string>> includes;
  PreBuildCallback preBuildCallback;
  bool quitting = false;
  AngelScript::CScriptBuilder builder;
  // The tokens of the script text being built; its room is kept from load to load.
  std::vector<ScriptToken> tokens;
};
