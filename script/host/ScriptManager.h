#pragma once
// The script host: a thin façade that owns the engine and what surrounds it, the call
// machinery (context pool, time budget), the hook table, the reload tracker and the
// module loader, and hands each operation to the part that does it.

#include <angelscript.h>

#include <chrono>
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
#include "script/reload/Preservers.h"
#include "script/reload/ReloadTracker.h"

namespace sf {
class InputStream;
}

class ScriptManager {
 public:
  using Engine = AngelScript::asIScriptEngine;
  using Registration = std::function<void(Engine*)>;
  using PreserverFactory = ReloadTracker::PreserverFactory;
  using ReplacedCallback = ReloadTracker::ReplacedCallback;
  using PreBuildCallback = std::function<bool(AngelScript::asIScriptModule*)>;
  using TrackedObject = ReloadTracker::TrackedObject;
  using HookBinding = HookTable::HookBinding;

  // State preservers (script/reload/Preservers.h).
  template <typename T>
  using CSimpleType = ::CSimpleType<T>;
  using CArrayType = ::CArrayType;

  ScriptManager();
  ~ScriptManager();
  ScriptManager(const ScriptManager&) = delete;
  ScriptManager& operator=(const ScriptManager&) = delete;

  // Engine and messages.
  void Init();
  Engine* GetEngine() const { return engine; }
  static void MessageCallback(const AngelScript::asSMessageInfo* msg, void* param);

  // The faults scripts made, on standard error and for the error panel.
  FaultLog& Faults() { return faults; }

  // Time budget of script calls (script/calls/TimeBudget.h).
  void SetTimeBudget(std::chrono::nanoseconds budget) { timeBudget.SetBudget(budget); }
  void SetTimeBudgetClock(TimeBudget::ReadClock read) { timeBudget.SetClock(read); }

  // Extensions, registered in the order added when the engine starts.
  void AddExtension(const std::string& name, Registration registration);
  // Called with each extension's name once it has registered (tools that list what
  // each one added); set before Init.
  void SetExtensionObserver(std::function<void(const std::string&, Engine*)> observer) {
    extensionObserver = std::move(observer);
  }
  // Without the "Registering ..." lines on standard output (tools whose output is read).
  void SetQuiet(bool quiet) { quietStart = quiet; }

  // Hooks (script/hooks/HookTable.h).
  void DeclareHook(const std::string& name, const std::string& declaration) {
    hooks.Declare(name, declaration);
  }
  template <typename... Args>
  void DeclareHook(const Hook<Args...>& hook) {
    hooks.Declare(hook);
  }
  template <typename... Args>
  void CallHook(const Hook<Args...>& hook, const HookArgOf<Args>&... args) {
    hooks.Call(hook, args...);
  }
  // Every hook declared, as (name, declaration), in the order declared.
  std::vector<std::pair<std::string, std::string>> DeclaredHooks() const {
    return hooks.Declared();
  }
  // By name, for hooks declared without a constant (tests).
  template <typename... Args>
  void CallHook(const std::string& name, const Args&... args) {
    hooks.CallByName(name, args...);
  }

  // Modules (script/host/ModuleLoader.h).
  bool LoadFromFile(const ScriptName& name, bool sayUnreadable = false) {
    return modules.LoadFromFile(name, sayUnreadable);
  }
  bool LoadFromStream(const ScriptName& name, sf::InputStream& stream,
                      const ModuleLoader::IncludeReader* reader = nullptr) {
    return modules.LoadFromStream(name, stream, reader);
  }
  std::vector<ScriptName> ModulesIncluding(const std::string& path) const {
    return modules.ModulesIncluding(path);
  }
  bool LoadFromMemory(const ScriptName& name, const char* text, std::size_t length) {
    return modules.LoadFromMemory(name, text, length);
  }
  // Builds the text as a load would and keeps nothing (ModuleLoader::Check).
  bool Check(const ScriptName& name, const char* text, std::size_t length,
             const ModuleLoader::IncludeReader* reader = nullptr) {
    return modules.Check(name, text, length, reader);
  }
  bool CheckFile(const ScriptName& name) { return modules.CheckFile(name); }
  bool IsLoaded(const ScriptName& name) const { return modules.IsLoaded(name); }
  void Unload(const ScriptName& name) { modules.Unload(name); }
  // Said by the application before it leaves its states at exit: the game scripts they
  // unload then are freed with everything else when the host is destroyed, in one pass
  // with their chains broken, rather than each with a collection over every object.
  void BeginQuit() { modules.BeginQuit(); }
  void SetPreBuildCallback(PreBuildCallback callback) {
    modules.SetPreBuildCallback(std::move(callback));
  }

  // State preservation (script/reload/ReloadTracker.h).
  void AddPreservedType(const std::string& name, PreserverFactory factory) {
    tracker.AddPreservedType(name, std::move(factory));
  }
  void TrackObject(AngelScript::asIScriptObject* object, ReplacedCallback onReplaced,
                   bool holderKeepsIt = false, ReloadTracker::CopyRefusal refuses = {}) {
    tracker.TrackObject(object, std::move(onReplaced), false, holderKeepsIt, std::move(refuses));
  }
  void UntrackObject(AngelScript::asIScriptObject* object) { tracker.UntrackObject(object); }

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
