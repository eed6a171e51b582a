#include "script_api/ValueTypes.h"
// Placeholder until the colour lands.
void RegisterColor(AngelScript::asIScriptEngine*) {}
