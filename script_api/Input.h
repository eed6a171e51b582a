#pragma once
#include <angelscript.h>

// Real-time keyboard, joystick and mouse state.
void RegisterKeyboard(AngelScript::asIScriptEngine* engine);
void RegisterJoystick(AngelScript::asIScriptEngine* engine);
void RegisterMouse(AngelScript::asIScriptEngine* engine);
