#pragma once
#include <angelscript.h>

namespace sf {
class Drawable;
class RenderTarget;
}  // namespace sf

// The camera and the render target: sf::View, sf::Renderer.
void RegisterView(AngelScript::asIScriptEngine* engine);
void RegisterRenderer(AngelScript::asIScriptEngine* engine);

// The renderer's draw methods: with `useAttachedStates` and render states attached to the
// running script call, draws with those states; otherwise with the default states.
void DrawFromScript(sf::RenderTarget& target, const sf::Drawable& object, bool useAttachedStates);
