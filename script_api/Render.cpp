#include "script_api/Render.h"

// Placeholder registrations (to be written).
void RegisterView(AngelScript::asIScriptEngine*) {}
void RegisterRenderer(AngelScript::asIScriptEngine*) {}
