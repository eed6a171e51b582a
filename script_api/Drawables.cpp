#include "script_api/Drawables.h"

// Placeholder registrations (to be written).
void RegisterTexture(AngelScript::asIScriptEngine*) {}
void RegisterCircleShape(AngelScript::asIScriptEngine*) {}
void RegisterRectangleShape(AngelScript::asIScriptEngine*) {}
void RegisterConvexShape(AngelScript::asIScriptEngine*) {}
void RegisterSprite(AngelScript::asIScriptEngine*) {}
void RegisterFont(AngelScript::asIScriptEngine*) {}
void RegisterText(AngelScript::asIScriptEngine*) {}
