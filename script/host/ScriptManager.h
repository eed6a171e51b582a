#pragma once
// The script host. It owns the engine and the parts around it, and does what is its own
// job alone: starting the engine with every extension registered in the order added,
// loading, reloading or unloading a file as one operation, and shutting everything down
// in order. For the rest, a caller takes the part that does it:
//
// - Modules(): the module loader (checks of a text or file, what is loaded, which
//   scripts include a file, the pre-build callback);
// - Hooks(): the hook table (declaring hooks and calling them);
// - Tracker(): the reload tracker (preserved types, native holders that follow an
//   object across reloads);
// - Budget(): the time budget of script calls;
// - Faults(): the fault log (standard error and the error panel).
//
// The parts' own types are named through the parts (ReloadTracker::PreserverFactory,
// ModuleLoader::IncludeReader, ...), so that a reader finds them where they are defined.

#include <angelscript.h>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "script/calls/ContextPool.h"
#include "script/calls/FaultLog.h"
#include "script/calls/TimeBudget.h"
#include "script/hooks/HookTable.h"
#include "script/host/ModuleLoader.h"
#include "script/reload/ReloadTracker.h"

namespace sf {
class InputStream;
}

class ScriptManager {
 public:
  using Engine = AngelScript::asIScriptEngine;
  using Registration = std::function<void(Engine*)>;

  ScriptManager();
  ~ScriptManager();
  ScriptManager(const ScriptManager&) = delete;
  ScriptManager& operator=(const ScriptManager&) = delete;

  // Engine and messages.
  void Init();
  Engine* GetEngine() const { return engine; }
  static void MessageCallback(const AngelScript::asSMessageInfo* msg, void* param);

  // Extensions, registered in the order added when the engine starts.
  void AddExtension(const std::string& name, Registration registration);
  // Called with each extension's name once it has registered (tools that list what
  // each one added); set before Init.
  void SetExtensionObserver(std::function<void(const std::string&, Engine*)> observer) {
    extensionObserver = std::move(observer);
  }
  // Without the "Registering ..." lines on standard output (tools whose output is read).
  void SetQuiet(bool quiet) { quietStart = quiet; }

  // A file loaded, reloaded with its state kept, or unloaded, each as one operation
  // (script/host/ModuleLoader.h says how).
  bool LoadFromFile(const ScriptName& name, bool sayUnreadable = false) {
    return modules.LoadFromFile(name, sayUnreadable);
  }
  bool LoadFromStream(const ScriptName& name, sf::InputStream& stream,
                      const ModuleLoader::IncludeReader* reader = nullptr) {
    return modules.LoadFromStream(name, stream, reader);
  }
  bool LoadFromMemory(const ScriptName& name, const char* text, std::size_t length) {
    return modules.LoadFromMemory(name, text, length);
  }
  void Unload(const ScriptName& name) { modules.Unload(name); }
  // Said by the application before it leaves its states at exit: the game scripts they
  // unload then are freed with everything else when the host is destroyed, in one pass
  // with their chains broken, rather than each with a collection over every object.
  void BeginQuit() { modules.BeginQuit(); }

  // The parts, for what is theirs (see the top of this file). They live as long as the
  // host.
  ModuleLoader& Modules() { return modules; }
  const ModuleLoader& Modules() const { return modules; }
  HookTable& Hooks() { return hooks; }
  const HookTable& Hooks() const { return hooks; }
  ReloadTracker& Tracker() { return tracker; }
  TimeBudget& Budget() { return timeBudget; }
  FaultLog& Faults() { return faults; }

 private:
  void RunExtensions(Engine* newEngine);

  // Declared in the order they are made; destroyed the other way round, with the
  // engine shut down first (in the destructor's body).
  std::vector<std::pair<std::string, Registration>> extensions;
  std::function<void(const std::string&, Engine*)> extensionObserver;
  bool quietStart = false;
  FaultLog faults;
  TimeBudget timeBudget;
  ContextPool contexts{timeBudget};
  ReloadTracker tracker;
  HookTable hooks{tracker};
  ModuleLoader modules{tracker, hooks, timeBudget, faults};
  Engine* engine = nullptr;  // created by Init, shut down by the destructor
};
