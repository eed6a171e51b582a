#pragma once
// The hooks: their declarations, the bindings of script methods to them, the script
// functions Hooks::Add and Hooks::Remove, and the calls. Every bound object is
// followed across reloads through the reload tracker, whose steps move the bindings
// through this table's BindingMover side.

#include <angelscript.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/calls/ScriptCall.h"
#include "script/hooks/Hook.h"
#include "script/reload/ReloadTracker.h"

class HookTable : public ReloadTracker::BindingMover {
 public:
  struct HookBinding {
    AngelScript::asIScriptFunction* function;  // may be null after a reload; never called then
    AngelScript::asIScriptObject* object;      // one reference held by the binding
    bool operator==(const HookBinding& o) const {
      return function == o.function && object == o.object;
    }
  };

  explicit HookTable(ReloadTracker& tracker) : tracker(tracker) {}
  ~HookTable() override;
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

  // BindingMover: what a reload asks of the bindings.
  void FollowForHooks(AngelScript::asIScriptObject* copy) override;
  void MoveFirstBindings(AngelScript::asIScriptObject* old,
                         AngelScript::asIScriptObject* copy) override;
  void DropBindingsOf(AngelScript::asIScriptObject* object, const std::string& why) override;
  void DropDuplicateBindings() override;
  void SetReloadingFile(const std::string* file) override {
    reloadingFile = file;
    firstBindingAt.clear();
    methodInCopy.clear();
  }

 private:
  void ScriptHookAdd(const std::string& hook, const std::string& method);
  void ScriptHookRemove(const std::string& hook, const std::string& method);
  bool BindHook(const std::string& hook, AngelScript::asIScriptFunction* function,
                AngelScript::asIScriptObject* object, bool* appended);
  bool RemoveBinding(const std::string& hook, AngelScript::asIScriptFunction* function,
                     AngelScript::asIScriptObject* object);
  void RebindHooks(AngelScript::asIScriptObject* old, AngelScript::asIScriptObject* copy);
  void TrackForHooks(AngelScript::asIScriptObject* object);
  // One line for the author: a reload left a binding without its method.
  void ReportDropped(const std::string& hook, AngelScript::asIScriptFunction* method,
                     const std::string& why) const;

  ReloadTracker& tracker;                      // the host's, outlives the table
  const std::string* reloadingFile = nullptr;  // the loader's, during a reload only
  std::unordered_map<std::string, std::string> declarations;
  std::vector<std::string> declaredOrder;  // the names of `declarations`, first declared first
  std::unordered_map<std::string, std::vector<HookBinding>> bindings;
  // During a reload, where each object's first binding is in each long list, so that
  // moving the bindings of many objects is not a scan of the list per object. Made on
  // first use; forgotten whenever a list changes other than by a move. kMoved: that
  // binding moved, and another of the object's, if any, is searched for.
  static constexpr std::size_t kMoved = static_cast<std::size_t>(-1);
  std::unordered_map<const std::vector<HookBinding>*,
                     std::unordered_map<const AngelScript::asIScriptObject*, std::size_t>>
      firstBindingAt;
  std::vector<HookBinding>::iterator FirstBindingOf(std::vector<HookBinding>& list,
                                                    const AngelScript::asIScriptObject* object);
  // During a reload, the method of the reloaded class that takes over a bound method
  // (null where it has none): the objects of one class all ask the same. The old
  // methods live as long as the old objects, which the reload holds until it ends.
  std::map<std::pair<AngelScript::asIScriptFunction*, AngelScript::asITypeInfo*>,
           AngelScript::asIScriptFunction*>
      methodInCopy;
  AngelScript::asIScriptFunction* MethodInCopy(AngelScript::asIScriptFunction* bound,
                                               AngelScript::asITypeInfo* copyType);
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
