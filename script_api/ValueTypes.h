#pragma once
#include <angelscript.h>

// Vectors, rectangles and colours: sf::Vec2, sf::Vec3, sf::Rect, sf::Color.
void RegisterVec2(AngelScript::asIScriptEngine* engine);
void RegisterVec3(AngelScript::asIScriptEngine* engine);
void RegisterRect(AngelScript::asIScriptEngine* engine);
void RegisterColor(AngelScript::asIScriptEngine* engine);
