#pragma once
#include <angelscript.h>

// A standard exception thrown by a native function that a script called becomes a
// script exception of that call carrying the exception's message, so scripts and
// tests can see why the call failed.
void InstallNativeExceptionTranslation(AngelScript::asIScriptEngine* engine);
