#include "script/hooks/HookTable.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "script/calls/FaultLog.h"
#include "script/calls/ScriptObjects.h"

using namespace AngelScript;

namespace {

// Registrations after the hooks' own must land in the global namespace again.
class DefaultNamespace {
 public:
  DefaultNamespace(asIScriptEngine* engine, const char* name) : engine(engine) {
    engine->SetDefaultNamespace(name);
  }
  ~DefaultNamespace() { engine->SetDefaultNamespace(""); }
  DefaultNamespace(const DefaultNamespace&) = delete;
  DefaultNamespace& operator=(const DefaultNamespace&) = delete;

 private:
  asIScriptEngine* engine;
};

// The declaration as a hook writes it: the engine's own text without object name,
// namespace or parameter names, the first occurrence of the name replaced by "f".
std::string HookFormOf(asIScriptFunction* function) {
  std::string text = function->GetDeclaration(false, false, false);
  const char* name = function->GetName();
  const std::size_t at = text.find(name);
  if (at != std::string::npos) text.replace(at, std::strlen(name), "f");
  return text;
}

// The object whose method called Hooks::Add or Hooks::Remove; raises and gives null
// when the calling script function runs on no object.
asIScriptObject* CallingObject(asIScriptContext* context, const char* operation) {
  auto* object = static_cast<asIScriptObject*>(context->GetThisPointer(0));
  if (!object)
    context->SetException(
        (std::string(operation) + " must be called from a method of a script object").c_str());
  return object;
}

// The method of the object's class with that name, virtual methods included; raises
// and gives null when there is none or the name is overloaded.
asIScriptFunction* NamedMethod(asIScriptContext* context, asIScriptObject* object,
                               const std::string& method) {
  asITypeInfo* type = object->GetObjectType();
  if (asIScriptFunction* function = type->GetMethodByName(method.c_str(), true)) return function;
  int count = 0;
  for (asUINT i = 0; i < type->GetMethodCount(); ++i)
    if (method == type->GetMethodByIndex(i, true)->GetName()) ++count;
  const std::string where = "' in class '" + std::string(type->GetName()) + "'";
  context->SetException(
      ((count == 0 ? "No method '" : "More than one method '") + method + where).c_str());
  return nullptr;
}

}  // namespace

HookTable::~HookTable() { ReleaseAll(); }

void HookTable::ReleaseAll() {
  // Moved out first: a script destructor run by a release may call Hooks::Remove.
  auto released = std::move(bindings);
  bindings.clear();
  firstBindingAt.clear();
  for (auto& entry : released)
    for (const HookBinding& binding : entry.second) binding.object->Release();
}

void HookTable::Declare(const std::string& name, const std::string& declaration) {
  if (declarations.emplace(name, declaration).second) declaredOrder.push_back(name);
}

std::vector<std::pair<std::string, std::string>> HookTable::Declared() const {
  std::vector<std::pair<std::string, std::string>> hooks;
  for (const std::string& name : declaredOrder) hooks.emplace_back(name, declarations.at(name));
  return hooks;
}

void HookTable::RegisterApi(asIScriptEngine* engine) {
  DefaultNamespace hooks(engine, "Hooks");
  engine->RegisterGlobalFunction("void Add(const string&in, const string&in)",
                                 asMETHOD(HookTable, ScriptHookAdd), asCALL_THISCALL_ASGLOBAL,
                                 this);
  engine->RegisterGlobalFunction("void Remove(const string&in, const string&in = \"\")",
                                 asMETHOD(HookTable, ScriptHookRemove), asCALL_THISCALL_ASGLOBAL,
                                 this);
}

void HookTable::ScriptHookAdd(const std::string& hook, const std::string& method) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return;
  const auto declaration = declarations.find(hook);
  if (declaration == declarations.end()) {
    context->SetException("No such hook");
    return;
  }
  asIScriptObject* object = CallingObject(context, "Hooks::Add");
  if (!object) return;
  if (RunsItsDestructor(object)) {
    context->SetException("Hooks::Add cannot bind an object that is being destroyed");
    return;
  }
  asIScriptFunction* function = NamedMethod(context, object, method);
  if (!function) return;

  bool appended = false;
  if (!BindHook(hook, function, object, &appended)) {
    const std::string text =
        "Invalid declaration for hook '" + hook + "'\n" + "Expects " + declaration->second;
    context->SetException(text.c_str());
    return;
  }
  TrackForHooks(object);
  if (appended) object->AddRef();
}

void HookTable::ScriptHookRemove(const std::string& hook, const std::string& method) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return;
  if (declarations.find(hook) == declarations.end()) {
    context->SetException("No such hook");
    return;
  }
  asIScriptObject* object = CallingObject(context, "Hooks::Remove");
  if (!object) return;

  asIScriptFunction* function = nullptr;
  if (!method.empty()) {
    // A name the class lacks removes nothing, not even a binding left without a
    // method by a reload.
    function = object->GetObjectType()->GetMethodByName(method.c_str(), true);
    if (!function) return;
  } else {
    const auto list = bindings.find(hook);
    if (list != bindings.end()) {
      const auto first =
          std::find_if(list->second.begin(), list->second.end(),
                       [object](const HookBinding& binding) { return binding.object == object; });
      if (first != list->second.end()) {
        function = first->function;
      } else {
        object = nullptr;
      }
    } else {
      object = nullptr;
    }
    if (!object) {
      context->SetException("No such hook registered");
      return;
    }
  }

  if (RemoveBinding(hook, function, object) && object->Release() <= 0)
    tracker.UntrackObject(object);
}

bool HookTable::BindHook(const std::string& hook, asIScriptFunction* function,
                         asIScriptObject* object, bool* appended) {
  *appended = false;
  const auto declaration = declarations.find(hook);
  if (declaration == declarations.end() || !function) return false;
  if (HookFormOf(function) != declaration->second) return false;

  std::vector<HookBinding>& list = bindings[hook];
  const HookBinding binding{function, object};
  if (std::find(list.begin(), list.end(), binding) == list.end()) {
    firstBindingAt.clear();
    list.push_back(binding);
    *appended = true;
  }
  return true;
}

bool HookTable::RemoveBinding(const std::string& hook, asIScriptFunction* function,
                              asIScriptObject* object) {
  if (declarations.find(hook) == declarations.end()) return false;
  const auto list = bindings.find(hook);
  if (list == bindings.end()) return false;
  const HookBinding binding{function, object};
  const auto end = std::remove(list->second.begin(), list->second.end(), binding);
  if (end == list->second.end()) return false;
  firstBindingAt.clear();
  list->second.erase(end, list->second.end());
  if (list->second.empty()) bindings.erase(list);
  return true;
}

void HookTable::RebindHooks(asIScriptObject* old, asIScriptObject* copy) {
  MoveFirstBindings(old, copy);
  // Always followed with its own callback: the caller would otherwise follow the copy
  // with the callback that names the old object, which is gone by the next reload.
  TrackForHooks(copy);
}

std::vector<HookTable::HookBinding>::iterator HookTable::FirstBindingOf(
    std::vector<HookBinding>& list, const asIScriptObject* object) {
  const auto scan = [&list, object] {
    return std::find_if(list.begin(), list.end(),
                        [object](const HookBinding& binding) { return binding.object == object; });
  };
  constexpr std::size_t kShort = 16;
  if (!reloadingFile || list.size() <= kShort) return scan();
  auto index = firstBindingAt.try_emplace(&list);
  if (index.second) {
    index.first->second.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
      index.first->second.try_emplace(list[i].object, i);
  }
  const auto found = index.first->second.find(object);
  if (found == index.first->second.end()) return list.end();
  if (found->second == kMoved) return scan();
  const auto first = list.begin() + static_cast<std::ptrdiff_t>(found->second);
  found->second = kMoved;
  return first;
}

void HookTable::MoveFirstBindings(asIScriptObject* old, asIScriptObject* copy) {
  for (auto& entry : bindings) {
    std::vector<HookBinding>& list = entry.second;
    const auto first = FirstBindingOf(list, old);
    if (first == list.end()) continue;
    if (first->function) {
      asIScriptFunction* method = MethodInCopy(first->function, copy->GetObjectType());
      if (!method)
        ReportDropped(entry.first, first->function,
                      "class '" + std::string(copy->GetObjectType()->GetName()) +
                          "' has no method '" +
                          first->function->GetDeclaration(false, false, false) +
                          "' any more (removed, or its signature changed)");
      first->function = method;
    }
    old->Release();
    tracker.UntrackObject(old);
    first->object = copy;
    copy->AddRef();
  }
}

asIScriptFunction* HookTable::MethodInCopy(asIScriptFunction* bound, asITypeInfo* copyType) {
  const auto key = std::make_pair(bound, copyType);
  if (reloadingFile) {
    const auto known = methodInCopy.find(key);
    if (known != methodInCopy.end()) return known->second;
  }
  // Copied: the engine reuses the buffer it returns declarations in.
  const std::string declaration = bound->GetDeclaration(false, false, false);
  asIScriptFunction* method = copyType->GetMethodByDecl(declaration.c_str(), true);
  if (reloadingFile) methodInCopy.emplace(key, method);
  return method;
}

void HookTable::TrackForHooks(asIScriptObject* object) {
  // Only an entry made here carries the hooks' callback; another holder's (a scripted
  // entity's) keeps its own, and the reload moves the bindings for it.
  const bool followed = tracker.IsTracked(object);
  tracker.TrackObject(
      object, [this, object](asIScriptObject* copy) { RebindHooks(object, copy); }, !followed);
}

void HookTable::ReportDropped(const std::string& hook, asIScriptFunction* method,
                              const std::string& why) const {
  if (!method) return;  // dropped already, and said so then
  FaultLog* log = FaultLog::Of(method->GetEngine());
  if (!log) return;
  const char* section = method->GetScriptSectionName();
  const std::string file = reloadingFile ? *reloadingFile : section ? section : "";
  log->ReportProblem(file, 0,
                     "the binding of hook '" + hook + "' to '" +
                         method->GetDeclaration(true, false, false) + "' is dropped: " + why,
                     Now());
}

void HookTable::FollowForHooks(asIScriptObject* copy) { TrackForHooks(copy); }

void HookTable::DropBindingsOf(asIScriptObject* object, const std::string& why) {
  const std::string reason = !why.empty()
                                 ? why
                                 : "class '" + std::string(object->GetObjectType()->GetName()) +
                                       "' is gone from the reloaded script";
  int references = 0;
  for (auto& hook : bindings) {
    std::vector<HookBinding>& list = hook.second;
    for (const HookBinding& binding : list)
      if (binding.object == object) ReportDropped(hook.first, binding.function, reason);
    const auto end = std::remove_if(list.begin(), list.end(),
                                    [object](const HookBinding& b) { return b.object == object; });
    references += static_cast<int>(list.end() - end);
    if (end != list.end()) firstBindingAt.clear();
    list.erase(end, list.end());
  }
  // Released only now: a destructor that runs may change the bindings.
  for (int i = 0; i < references; ++i) object->Release();
}

void HookTable::DropDuplicateBindings() {
  // A copy may be an object that the new module's initialisers bound already (a
  // global held by value whose constructor binds it): the binding moved onto it from
  // the old object is then the same pair twice, and would call the method twice.
  struct PairHash {
    std::size_t operator()(const HookBinding& b) const {
      return std::hash<const void*>()(b.function) ^ (std::hash<const void*>()(b.object) << 1);
    }
  };
  std::vector<asIScriptObject*> released;
  std::unordered_set<HookBinding, PairHash> seen;
  for (auto& hook : bindings) {
    std::vector<HookBinding>& list = hook.second;
    if (list.size() < 2) continue;
    seen.clear();
    std::size_t kept = 0;
    for (const HookBinding& binding : list) {
      if (seen.insert(binding).second)
        list[kept++] = binding;
      else
        released.push_back(binding.object);
    }
    if (kept != list.size()) firstBindingAt.clear();
    list.resize(kept);
  }
  for (asIScriptObject* object : released) object->Release();
}

void HookTable::DropBindingsOfModule(asIScriptModule* module) {
  std::vector<asIScriptObject*> released;
  for (auto& hook : bindings) {
    std::vector<HookBinding>& list = hook.second;
    // Partitioned, not removed: the bindings that go must still be there to release.
    const auto end =
        std::stable_partition(list.begin(), list.end(), [module](const HookBinding& b) {
          return b.object->GetObjectType()->GetModule() != module;
        });
    for (auto binding = end; binding != list.end(); ++binding) released.push_back(binding->object);
    if (end != list.end()) firstBindingAt.clear();
    list.erase(end, list.end());
  }
  // Released only now: a destructor that runs may change the bindings.
  for (asIScriptObject* object : released) object->Release();
}
