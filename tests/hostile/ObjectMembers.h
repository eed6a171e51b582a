#pragma once
// Reading a script object's int member by its name, as the hostile tests check state.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

namespace hostile {

inline int Member(AngelScript::asIScriptObject* object, const std::string& name) {
  for (AngelScript::asUINT i = 0; object && i < object->GetPropertyCount(); ++i)
    if (name == object->GetPropertyName(i))
      return *static_cast<int*>(object->GetAddressOfProperty(i));
  ADD_FAILURE() << "no member " << name;
  return -1000;
}

}  // namespace hostile
