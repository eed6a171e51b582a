#pragma once
#include <angelscript.h>

class ScriptManager;

// Timespan, Timestamp and the Time namespace.
void RegisterTimeApi(AngelScript::asIScriptEngine* engine);
// Adds the "Time" extension and the preserved types "Timestamp" and "Timespan".
void AddTimeExtension(ScriptManager& scripts);
