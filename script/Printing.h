#pragma once
#include <angelscript.h>

// The "Printing" extension: print and println for int, float, string and any value.
void RegisterPrinting(AngelScript::asIScriptEngine* engine);
