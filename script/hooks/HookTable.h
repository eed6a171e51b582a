#pragma once
// The hooks: their declarations, the bindings of script methods to them, the script
// functions Hooks::Add and Hooks::Remove, and the calls. Every bound object is
// followed across reloads through the reload tracker, whose steps move the bindings
// through the table's reload side, its HookRebinder.

#include <angelscript.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/calls/ScriptCall.h"
#include "script/hooks/Hook.h"
#include "script/hooks/HookBinding.h"
#include "script/hooks/HookRebinder.h"
#include "script/reload/ReloadTracker.h"

class HookTable {
 public:
  explicit HookTable(ReloadTracker& hostTracker) : tracker(hostTracker) {}
  ~HookTable();
  HookTable(const HookTable&) = delete;
  HookTable& operator=(const HookTable&) = delete;

  // Registers Hooks::Add and Hooks::Remove, bound to this table.
  void RegisterApi(AngelScript::asIScriptEngine* engine);

  void Declare(const std::string& name, const std::string& declaration);
  template <typename... Args>
  void Declare(const Hook<Args...>& hook) {
    Declare(hook.name, hook.declaration);
  }

  // Every hook declared, as (name, declaration), in the order declared.
  std::vector<std::pair<std::string, std::string>> Declared() const;

  // Calls every method bound to the hook, in binding order.
  template <typename... Args>
  void Call(const Hook<Args...>& hook, const HookArgOf<Args>&... args) {
    CallByName(hook.name, args...);
  }
  // The same by name, for a hook whose type is not at hand (tests, tools).
  template <typename... Args>
  void CallByName(const std::string& name, const Args&... args);

  // Lets go of every binding; a script destructor run by a release may unbind.
  void ReleaseAll();
  // Drops the bindings of the module's objects (the module goes).
  void DropBindingsOfModule(AngelScript::asIScriptModule* module);

  // What a reload asks of the bindings (ReloadTracker::FollowRestoredObjects).
  ReloadTracker::BindingMover& Rebinder() { return rebinder; }

 private:
  void ScriptHookAdd(const std::string& hook, const std::string& method);
  void ScriptHookRemove(const std::string& hook, const std::string& method);
  bool BindHook(const std::string& hook, AngelScript::asIScriptFunction* function,
                AngelScript::asIScriptObject* object, bool* appended);
  bool RemoveBinding(const std::string& hook, AngelScript::asIScriptFunction* function,
                     AngelScript::asIScriptObject* object);

  ReloadTracker& tracker;  // the host's, outlives the table
  std::unordered_map<std::string, std::string> declarations;
  std::vector<std::string> declaredOrder;  // the names of `declarations`, first declared first
  HookBindings bindings;
  HookRebinder rebinder{bindings, tracker};  // the reload side of `bindings`
};

template <typename... Args>
void HookTable::CallByName(const std::string& name, const Args&... args) {
  // Only declared hooks ever get bindings, and declarations stay: one look-up does.
  const auto found = bindings.find(name);
  if (found == bindings.end()) return;

  // Bound methods may add or remove bindings; this call keeps to the list it started
  // with. The copy stays on the stack for the usual handful of bindings.
  constexpr std::size_t kInlineCount = 8;
  const std::vector<HookBinding>& list = found->second;
  const std::size_t count = list.size();
  HookBinding inlineCopy[kInlineCount];
  std::vector<HookBinding> heapCopy;
  HookBinding* copy = inlineCopy;
  if (count > kInlineCount) {
    heapCopy = list;
    copy = heapCopy.data();
  } else {
    std::copy(list.begin(), list.end(), inlineCopy);
  }
  // A method may take away the last binding of an object whose turn is still to come
  // in the copy; those objects are held until the call ends. The first needs no hold:
  // the context holds the object whose method runs.
  for (std::size_t i = 1; i < count; ++i) copy[i].object->AddRef();

  AngelScript::asIScriptObject* first = count > 0 ? copy[0].object : nullptr;
  AngelScript::asIScriptContext* context = first ? first->GetEngine()->RequestContext() : nullptr;
  for (std::size_t i = 0; context && i < count; ++i) {
    const HookBinding& binding = copy[i];
    // A binding whose method the reloaded class lacks is never called.
    if (!binding.function) continue;
    ScriptCall call(context, binding.function);
    if (!call.SetObject(binding.object)) continue;
    (call.Arg(args), ...);
    call.Run();
  }
  if (context) context->GetEngine()->ReturnContext(context);

  for (std::size_t i = 1; i < count; ++i)
    if (copy[i].object->Release() <= 0) tracker.UntrackObject(copy[i].object);
}
