#pragma once
// Internal pieces of the array registration (script/ScriptArray.cpp).

#include <angelscript.h>

namespace array_internal {

// The template callback: whether array<subtype> may exist, and whether it needs the
// garbage collector ("bool f(int&in, bool&out)").
bool TemplateCallback(AngelScript::asITypeInfo* type, bool& dontGarbageCollect);

// Frees the per-type cache CScriptArray keeps in an array type's user data.
void InstallCacheCleanup(AngelScript::asIScriptEngine* engine);

}  // namespace array_internal
