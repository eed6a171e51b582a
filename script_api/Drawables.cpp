// The resources drawables refer to, sf::Texture and sf::Font, and the sprite. The shapes
// are in Shapes.cpp, the text in Text.cpp.

#include "script_api/Drawables.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

#include "script_api/DrawableBlocks.h"
#include "script_api/Namespace.h"

using namespace AngelScript;
using drawing::Behaviour;
using drawing::Method;

namespace {

bool IsRepeated(const sf::Texture* self) { return self->isRepeated(); }
void SetRepeated(bool repeated, sf::Texture* self) { self->setRepeated(repeated); }
bool IsSmooth(const sf::Texture* self) { return self->isSmooth(); }
void SetSmooth(bool smooth, sf::Texture* self) { self->setSmooth(smooth); }
// The library's size is a pair of unsigned integers; it is converted because Vec2 holds floats.
sf::Vector2f GetTextureSize(const sf::Texture* self) { return sf::Vector2f(self->getSize()); }

const sf::Color& GetSpriteColor(const sf::Sprite* self) { return self->getColor(); }
void SetSpriteColor(const sf::Color& color, sf::Sprite* self) { self->setColor(color); }
void SetSpriteTexture(const sf::Texture* texture, sf::Sprite* self) {
  // The library takes a reference and may read the texture's size at once.
  if (!texture) throw std::invalid_argument("SetTexture: the texture is null");
  // The sprite stores a pointer, not a copy, so the texture must outlive it. The reset argument
  // stays false, so swapping one texture for another keeps the current texture rectangle.
  self->setTexture(*texture);
}
// Null until a texture has been set, which reaches the script as a null handle.
const sf::Texture* GetSpriteTexture(const sf::Sprite* self) { return self->getTexture(); }

// Toward zero, as a cast does; values no int can hold (and NaN) are pinned, not undefined.
int Truncate(float value) {
  // NaN must be caught first: it fails both comparisons below and would reach the cast.
  if (std::isnan(value)) return 0;
  // The limit is 2^31 because INT_MAX has no exact float; the largest float below the limit is
  // 2147483520, which fits an int.
  if (value >= 2147483648.f) return INT_MAX;
  if (value <= -2147483648.f) return INT_MIN;
  // 2.7 gives 2 and -2.7 gives -2.
  return static_cast<int>(value);
}
// The four values are cut one by one, so the right edge can move: left 1.6 and width 2.6 become 1
// and 2, ending at 3 instead of 4.2.
void SetTextureRect(const sf::FloatRect& rect, sf::Sprite* self) {
  self->setTextureRect(sf::IntRect(Truncate(rect.left), Truncate(rect.top), Truncate(rect.width),
                                   Truncate(rect.height)));
}
// Returns the stored whole numbers, so a fractional rectangle does not read back as it was set.
sf::FloatRect GetTextureRect(const sf::Sprite* self) {
  return sf::FloatRect(self->getTextureRect());
}

std::string GetFamily(const sf::Font* self) { return self->getInfo().family; }
// The library's metrics are fractional pixels; scripts get them rounded to the nearest
// pixel, and never a wrapped-around negative.
unsigned ToPixels(float metric) {
  // 1.5 gives 2 and 0.4 gives 0. Negative metrics and NaN fail the test and give 0, which keeps
  // negative values away from the unsigned cast.
  return metric > 0.f ? static_cast<unsigned>(std::lround(metric)) : 0u;
}
// The metrics depend on the character size, so scripts call them as methods with an argument
// instead of reading properties.
unsigned GetLineSpacing(unsigned size, const sf::Font* self) {
  return ToPixels(self->getLineSpacing(size));
}
unsigned GetUnderlinePosition(unsigned size, const sf::Font* self) {
  return ToPixels(self->getUnderlinePosition(size));
}
unsigned GetUnderlineThickness(unsigned size, const sf::Font* self) {
  return ToPixels(self->getUnderlineThickness(size));
}

}  // namespace

// asOBJ_NOCOUNT means that script handles do not keep a texture alive: its owner must hold it for
// as long as a script may use a handle. The size is 0 because the engine never allocates the
// object itself.
void RegisterTexture(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "Texture";
  // Only the resource manager makes textures; scripts pass its handles around.
  drawing::Check(engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOCOUNT), type);
  Method(engine, type, "bool get_Repeated() const", asFUNCTION(IsRepeated));
  Method(engine, type, "void set_Repeated(bool)", asFUNCTION(SetRepeated));
  Method(engine, type, "bool get_Smooth() const", asFUNCTION(IsSmooth));
  Method(engine, type, "void set_Smooth(bool)", asFUNCTION(SetSmooth));
  Method(engine, type, "Vec2 get_Size() const", asFUNCTION(GetTextureSize));
}

// The type is declared first, then its behaviours, then its methods. The declarations mention
// Rect, Vec2, Color, Renderer and Texture, all of which have earlier rows in the binding table.
void RegisterSprite(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "Sprite";
  drawing::ValueType<sf::Sprite>(engine, type);
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f()",
            asFUNCTION(drawing::Construct<sf::Sprite>));
  drawing::CopyBehaviours<sf::Sprite>(engine, type);
  Behaviour(engine, type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(drawing::Destruct<sf::Sprite>));
  drawing::AssignMethod<sf::Sprite>(engine, type);
  drawing::RegisterBoundsBlock<sf::Sprite>(engine, type);
  drawing::RegisterTransformBlock<sf::Sprite>(engine, type);
  Method(engine, type, "void set_Color(const Color&in)", asFUNCTION(SetSpriteColor));
  Method(engine, type, "const Color& get_Color() const", asFUNCTION(GetSpriteColor));
  // A handle parameter can be null, which is why SetSpriteTexture tests it.
  Method(engine, type, "void SetTexture(const Texture@)", asFUNCTION(SetSpriteTexture));
  Method(engine, type, "const Texture@ get_Texture() const", asFUNCTION(GetSpriteTexture));
  Method(engine, type, "void set_TextureRect(const Rect&in)", asFUNCTION(SetTextureRect));
  Method(engine, type, "Rect get_TextureRect() const", asFUNCTION(GetTextureRect));
}

// Uncounted handles as for Texture, so the font's owner decides how long it lives.
void RegisterFont(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "Font";
  drawing::Check(engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOCOUNT), type);
  // Needs a type named string on the engine; without it Method throws and the remaining methods
  // are not added.
  Method(engine, type, "string get_Family() const", asFUNCTION(GetFamily));
  Method(engine, type, "uint GetLineSpacing(uint) const", asFUNCTION(GetLineSpacing));
  Method(engine, type, "uint GetUnderlinePosition(uint) const", asFUNCTION(GetUnderlinePosition));
  Method(engine, type, "uint GetUnderlineThickness(uint) const", asFUNCTION(GetUnderlineThickness));
}
