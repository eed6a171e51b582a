#pragma once
// Reference counting of the objects a reload walks, through the type's own calls where
// the class is known (script classes, the game's arrays) rather than through the
// engine's lookup of the type's behaviours: a large state is many objects of a few
// types.

#include <angelscript.h>
#include <scriptarray.h>

#include <cstring>

// The script array type: every instance of it is a CScriptArray.
inline bool IsScriptArray(AngelScript::asITypeInfo* type) {
  const char* name = type->GetName();
  const char* nameSpace = type->GetNamespace();
  return (type->GetFlags() & AngelScript::asOBJ_TEMPLATE) && name &&
         std::strcmp(name, "array") == 0 && (!nameSpace || !*nameSpace);
}

inline void AddRefObject(AngelScript::asIScriptEngine* engine, void* object,
                         AngelScript::asITypeInfo* type) {
  if (type->GetFlags() & AngelScript::asOBJ_SCRIPT_OBJECT)
    static_cast<AngelScript::asIScriptObject*>(object)->AddRef();
  else if (IsScriptArray(type))
    static_cast<AngelScript::CScriptArray*>(object)->AddRef();
  else
    engine->AddRefScriptObject(object, type);
}

inline void ReleaseObject(AngelScript::asIScriptEngine* engine, void* object,
                          AngelScript::asITypeInfo* type) {
  if (type->GetFlags() & AngelScript::asOBJ_SCRIPT_OBJECT)
    static_cast<AngelScript::asIScriptObject*>(object)->Release();
  else if (IsScriptArray(type))
    static_cast<AngelScript::CScriptArray*>(object)->Release();
  else
    engine->ReleaseScriptObject(object, type);
}
