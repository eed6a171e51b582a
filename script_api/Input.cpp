#include "script_api/Input.h"

// Placeholder registrations (to be written).
void RegisterKeyboard(AngelScript::asIScriptEngine*) {}
void RegisterJoystick(AngelScript::asIScriptEngine*) {}
void RegisterMouse(AngelScript::asIScriptEngine*) {}
