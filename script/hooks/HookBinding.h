#pragma once
// One binding of a script method to a hook, and the lists of them by hook name: the
// hook table's, which its reload side moves to the copies a reload makes.

#include <angelscript.h>

#include <string>
#include <unordered_map>
#include <vector>

struct HookBinding {
  AngelScript::asIScriptFunction* function;  // may be null after a reload; never called then
  AngelScript::asIScriptObject* object;      // one reference held by the binding
  bool operator==(const HookBinding& o) const {
    return function == o.function && object == o.object;
  }
};

// Hook name -> its bindings, in binding order.
using HookBindings = std::unordered_map<std::string, std::vector<HookBinding>>;
