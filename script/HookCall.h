#pragma once
// Calling hooks with typed arguments; included at the end of ScriptManager.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace hook_call {

template <typename T>
struct Unsupported : std::false_type {};

// One native argument, by its type: the rules hook declarations are written for.
template <typename T>
void SetArg(AngelScript::asIScriptContext* context, AngelScript::asUINT index, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    context->SetArgByte(index, value ? 1 : 0);
  } else if constexpr (std::is_same_v<T, float>) {
    context->SetArgFloat(index, value);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    context->SetArgDWord(index, value);
  } else if constexpr (std::is_enum_v<T>) {
    context->SetArgDWord(index, static_cast<AngelScript::asDWORD>(value));
  } else if constexpr (std::is_class_v<T>) {
    // A "const T&in" parameter: the script reads the caller's object in place.
    context->SetArgObject(index, const_cast<T*>(&value));
  } else if constexpr (std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>) {
    // A handle of a type without reference counting, such as the render target.
    context->SetArgObject(index, const_cast<void*>(static_cast<const void*>(value)));
  } else {
    static_assert(Unsupported<T>::value, "no rule for passing this type to a hook");
  }
}

}  // namespace hook_call

template <typename... Args>
void ScriptManager::CallHook(const std::string& name, const Args&... args) {
  // Only declared hooks ever get bindings, and declarations stay: one look-up does.
  const auto found = hookBindings.find(name);
  if (found == hookBindings.end()) return;

  // Bound methods may add or remove bindings; this call keeps to the list it started
  // with. The copy stays on the stack for the usual handful of bindings.
  constexpr std::size_t kInlineCount = 8;
  const std::vector<HookBinding>& list = found->second;
  const std::size_t count = list.size();
  HookBinding inlineCopy[kInlineCount];
  std::vector<HookBinding> heapCopy;
  HookBinding* bindings = inlineCopy;
  if (count > kInlineCount) {
    heapCopy = list;
    bindings = heapCopy.data();
  } else {
    std::copy(list.begin(), list.end(), inlineCopy);
  }
  // A method may take away the last binding of an object whose turn is still to come
  // in the copy; those objects are held until the call ends. The first needs no hold:
  // the context holds the object whose method runs.
  for (std::size_t i = 1; i < count; ++i) bindings[i].object->AddRef();

  AngelScript::asIScriptContext* context = engine->RequestContext();
  for (std::size_t i = 0; i < count; ++i) {
    const HookBinding& binding = bindings[i];
    // A binding whose method the reloaded class lacks is never called.
    if (!binding.function || context->Prepare(binding.function) < 0) continue;
    if (context->SetObject(binding.object) < 0) {
      context->Unprepare();
      continue;
    }
    [[maybe_unused]] AngelScript::asUINT index = 0;
    (hook_call::SetArg(context, index++, args), ...);
    Execute(context);
    context->Unprepare();
  }
  engine->ReturnContext(context);

  for (std::size_t i = 1; i < count; ++i)
    if (bindings[i].object->Release() <= 0) UntrackObject(bindings[i].object);
}
