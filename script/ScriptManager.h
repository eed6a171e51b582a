#pragma once
// The script host: owns the engine, the named extensions, the hooks, the loaded
// modules and the state carried across reloads. Its operations are split by
// concern over the .cpp files of this folder.

#include <angelscript.h>
#include <scriptbuilder.h>
#include <serializer.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace sf {
class InputStream;
}
class StateSnapshot;

class ScriptManager {
 public:
  using Engine = AngelScript::asIScriptEngine;
  using Registration = std::function<void(Engine*)>;
  using PreserverFactory = std::function<AngelScript::CUserType*()>;
  using ReplacedCallback = std::function<void(AngelScript::asIScriptObject*)>;
  using PreBuildCallback = std::function<bool(AngelScript::asIScriptModule*)>;

  // State preservers; defined in script/Preservers.h.
  template <typename T>
  struct CSimpleType;
  struct CArrayType;

  struct TrackedObject {
    AngelScript::asILockableSharedBool* weakFlag;  // one reference held by the entry
    AngelScript::asIScriptObject* object;          // not referenced
    ReplacedCallback onReplaced;
    bool movesHooks = false;  // onReplaced is the hooks' own, which moves the bindings
  };

  struct HookBinding {
    AngelScript::asIScriptFunction* function;  // may be null after a reload; never called then
    AngelScript::asIScriptObject* object;      // one reference held by the binding
    bool operator==(const HookBinding& o) const {
      return function == o.function && object == o.object;
    }
  };

  ScriptManager();
  ~ScriptManager();
  ScriptManager(const ScriptManager&) = delete;
  ScriptManager& operator=(const ScriptManager&) = delete;

  // Engine and messages (Engine.cpp).
  void Init();
  Engine* GetEngine() const { return engine; }
  static void MessageCallback(const AngelScript::asSMessageInfo* msg, void* param);

  // Time budget of script calls (Watchdog.cpp). Execute runs a prepared context from
  // the engine's pool under it; a function stopped for running past it is not run again
  // (the result is then asEXECUTION_ABORTED) until its script loads again or unloads.
  void SetTimeBudget(std::chrono::nanoseconds budget);
  static int Execute(AngelScript::asIScriptContext* context);

  // Extensions (Extensions.cpp).
  void AddExtension(const std::string& name, Registration registration);

  // Hooks (Hooks.cpp; CallHook in script/HookCall.h).
  void DeclareHook(const std::string& name, const std::string& declaration);
  template <typename... Args>
  void CallHook(const std::string& name, const Args&... args);

  // Modules (Modules.cpp).
  bool LoadFromFile(const std::string& name);
  bool LoadFromStream(const std::string& name, sf::InputStream& stream);
  bool LoadFromMemory(const std::string& name, const char* text, std::size_t length);
  bool IsLoaded(const std::string& name) const;
  void Unload(const std::string& name);
  void SetPreBuildCallback(PreBuildCallback callback);

  // State preservation (Preservation.cpp).
  void AddPreservedType(const std::string& name, PreserverFactory factory);
  void TrackObject(AngelScript::asIScriptObject* object, ReplacedCallback onReplaced);
  void UntrackObject(AngelScript::asIScriptObject* object);

 private:
  struct Watch;
  void RunExtensions(Engine* newEngine);
  static void InstallWatchdog(Engine* newEngine);
  void WatchContext(AngelScript::asIScriptContext* context);
  void ForgetStoppedFunctions();
  // Forgets those of the module, which may be about to go, and those that outlived the
  // module that built them (shared code), whose owner is no longer known.
  void ForgetStoppedFunctionsOf(AngelScript::asIScriptModule* module);
  static AngelScript::asIScriptContext* RequestPooledContext(Engine* engine, void* host);
  static void ReturnPooledContext(Engine* engine, AngelScript::asIScriptContext* context,
                                  void* host);
  void RegisterHooksApi(Engine* newEngine);
  void ScriptHookAdd(const std::string& hook, const std::string& method);
  void ScriptHookRemove(const std::string& hook, const std::string& method);
  bool BindHook(const std::string& hook, AngelScript::asIScriptFunction* function,
                AngelScript::asIScriptObject* object, bool* appended);
  bool RemoveBinding(const std::string& hook, AngelScript::asIScriptFunction* function,
                     AngelScript::asIScriptObject* object);
  void RebindHooks(AngelScript::asIScriptObject* old, AngelScript::asIScriptObject* copy);
  void MoveFirstBindings(AngelScript::asIScriptObject* old, AngelScript::asIScriptObject* copy);
  void TrackForHooks(AngelScript::asIScriptObject* object);

  // Reloading with state kept (Modules.cpp, Preservation.cpp).
  void SaveState(AngelScript::asIScriptModule* old, StateSnapshot& snapshot,
                 std::list<TrackedObject>& pending);
  void FollowRestoredObjects(StateSnapshot& snapshot, std::list<TrackedObject>& pending);
  void PutBackTracked(std::list<TrackedObject>& pending);
  void ForgetObjectsOf(AngelScript::asIScriptModule* module);
  void DropBindingsOf(AngelScript::asIScriptObject* object);
  void DropDuplicateBindings();

  std::list<TrackedObject> trackedObjects;
  std::vector<std::pair<std::string, Registration>> extensions;
  std::unordered_map<std::string, std::string> loadedFiles;
  std::unordered_map<std::string, PreserverFactory> preservedTypes;
  std::unordered_map<std::string, std::string> hookDeclarations;
  std::unordered_map<std::string, std::vector<HookBinding>> hookBindings;
  PreBuildCallback preBuildCallback;
  Engine* engine = nullptr;  // created by Init, shut down by the destructor
  AngelScript::CScriptBuilder builder;
  // Unprepared contexts that RequestContext hands out again (Engine.cpp).
  std::vector<AngelScript::asIScriptContext*> contextPool;
  std::chrono::nanoseconds timeBudget = std::chrono::seconds(1);
  // Functions stopped by the time budget (Watchdog.cpp). Not referenced: a module's are
  // forgotten before it goes (a load replaces it) and after a load ran its functions
  // (which are then removed), so the list only ever names functions of living modules.
  std::vector<AngelScript::asIScriptFunction*> stoppedFunctions;
  // The highest function id seen by the constant scan of a load (BytecodeStore.cpp).
  int highestFunctionId = 0;
};

#include "script/HookCall.h"
