#include "script/hooks/HookTable.h"

#include <algorithm>
#include <cstring>

#include "script/calls/ScriptObjects.h"

using namespace AngelScript;

namespace {

// Registrations after the hooks' own must land in the global namespace again.
class DefaultNamespace {
 public:
  DefaultNamespace(asIScriptEngine* target, const char* name) : engine(target) {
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
  rebinder.ForgetPositions();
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
  rebinder.FollowForHooks(object);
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
    rebinder.ForgetPositions();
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
  rebinder.ForgetPositions();
  list->second.erase(end, list->second.end());
  if (list->second.empty()) bindings.erase(list);
  return true;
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
    if (end != list.end()) rebinder.ForgetPositions();
    list.erase(end, list.end());
  }
  // Released only now: a destructor that runs may change the bindings.
  for (asIScriptObject* object : released) object->Release();
}
