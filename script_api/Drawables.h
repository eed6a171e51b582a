/*
 * Declares the functions that add the drawable types to a script engine; the binding table lists
 * them so that textures precede sprites and fonts precede texts.
 */
#pragma once
#include <angelscript.h>

// Things scripts draw: textures, shapes, sprites, fonts and texts.
void RegisterTexture(AngelScript::asIScriptEngine* engine);
void RegisterCircleShape(AngelScript::asIScriptEngine* engine);
void RegisterRectangleShape(AngelScript::asIScriptEngine* engine);
void RegisterConvexShape(AngelScript::asIScriptEngine* engine);
void RegisterSprite(AngelScript::asIScriptEngine* engine);
void RegisterFont(AngelScript::asIScriptEngine* engine);
void RegisterText(AngelScript::asIScriptEngine* engine);
