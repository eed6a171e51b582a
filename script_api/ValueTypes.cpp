/*
 * Each function here takes a script engine, ignores it and registers nothing.
 */
#include "script_api/ValueTypes.h"

// Placeholder registrations (to be written).
void RegisterVec2(AngelScript::asIScriptEngine*) {}
void RegisterVec3(AngelScript::asIScriptEngine*) {}
void RegisterRect(AngelScript::asIScriptEngine*) {}
void RegisterColor(AngelScript::asIScriptEngine*) {}
