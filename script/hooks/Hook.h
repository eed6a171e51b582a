#pragma once
// A hook as a typed constant: its name, the script signature of the methods bound to it
// and, in the type, the native arguments it is called with. The same constant declares
// the hook and calls it, so a call whose arguments do not fit fails to compile.

template <typename... Args>
struct Hook {
  const char* name;
  const char* declaration;  // as a bound method must match it: "void f(...)"
};

// The name and declaration of any hook, for lists of them.
struct HookInfo {
  const char* name;
  const char* declaration;

  template <typename... Args>
  constexpr HookInfo(const Hook<Args...>& hook)  // NOLINT: a hook is its info
      : name(hook.name), declaration(hook.declaration) {}
};

// The arguments of a call, converted to the hook's own types.
template <typename T>
struct HookArg {
  using Type = T;
};
template <typename T>
using HookArgOf = typename HookArg<T>::Type;
