#include "script_api/ValueTypes.h"
// Placeholder until the rectangle lands.
void RegisterRect(AngelScript::asIScriptEngine*) {}
