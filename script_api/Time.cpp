#include "script_api/Time.h"

#include "script/ScriptManager.h"

// Placeholder registration (to be written).
void RegisterTimeApi(AngelScript::asIScriptEngine*) {}

void AddTimeExtension(ScriptManager& scripts) { scripts.AddExtension("Time", &RegisterTimeApi); }
