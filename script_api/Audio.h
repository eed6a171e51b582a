#pragma once
#include <angelscript.h>

// Music, sounds and the listener.
void RegisterMusic(AngelScript::asIScriptEngine* engine);
void RegisterSound(AngelScript::asIScriptEngine* engine);
void RegisterListener(AngelScript::asIScriptEngine* engine);
