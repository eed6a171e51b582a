#pragma once
// What the state walks need of an old type, worked out once per type rather than per
// value: its declaration, its preserver and, for script classes, its members' names.

#include <angelscript.h>
#include <serializer.h>

#include <string>
#include <vector>

namespace reload_state {

struct TypeFacts {
  AngelScript::asITypeInfo* type = nullptr;
  const std::string* name = nullptr;
  std::string plainName;  // without namespace or subtypes, for messages
  AngelScript::CUserType* preserver = nullptr;
  bool preserverLooked = false;
  bool membersLooked = false;
  std::vector<std::string> memberNames;  // by property index; empty where it has none
  // The new module's type of the same declaration, looked up once.
  AngelScript::asITypeInfo* newType = nullptr;
  bool newTypeLooked = false;
  // Where its objects point at others, for asking for those ahead of the walk.
  struct Layout {
    bool looked = false;
    std::vector<int> handleOffsets;  // script classes: of their handle properties
    bool handleElements = false;     // arrays: of handles
  } layout;
};

}  // namespace reload_state
