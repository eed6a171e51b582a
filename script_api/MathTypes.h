#pragma once
#include <angelscript.h>

// The "Math types" extension: the angle constants PI, PI2, RAD2DEG and DEG2RAD.
void RegisterMathTypes(AngelScript::asIScriptEngine* engine);
