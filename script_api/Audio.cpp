#include "script_api/Audio.h"

// Placeholder registrations (to be written).
void RegisterMusic(AngelScript::asIScriptEngine*) {}
void RegisterSound(AngelScript::asIScriptEngine*) {}
void RegisterListener(AngelScript::asIScriptEngine*) {}
