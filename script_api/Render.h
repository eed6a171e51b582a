#pragma once
#include <angelscript.h>

// The camera and the render target: sf::View, sf::Renderer.
void RegisterView(AngelScript::asIScriptEngine* engine);
void RegisterRenderer(AngelScript::asIScriptEngine* engine);
