#include "script_api/MathTypes.h"

// Placeholder registration (to be written).
void RegisterMathTypes(AngelScript::asIScriptEngine*) {}
