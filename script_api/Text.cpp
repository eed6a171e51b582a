// sf::Text and its style constants.

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Text.hpp>
#include <new>
#include <stdexcept>
#include <string>

#include "script_api/DrawableBlocks.h"
#include "script_api/Drawables.h"
#include "script_api/Namespace.h"
#include "script_api/UserData.h"

using namespace AngelScript;
using drawing::Behaviour;
using drawing::Method;

namespace {

// Texts made by scripts start with the application's font, when the engine has one.
void ConstructText(sf::Text* memory) {
  new (memory) sf::Text();
  // When no script is running there is no context, and so no engine to ask: the text then has no
  // font, and the library draws nothing for it until one is set.
  asIScriptContext* context = asGetActiveContext();
  const sf::Font* font =
      context ? user_data::Get<user_data::kDefaultFont>(context->GetEngine()) : nullptr;
  // The text keeps only the font's address, so the application's font must outlive every text made
  // here.
  if (font) memory->setFont(*font);
}
void ConstructTextOf(const std::string& text, sf::Text* memory) {
  ConstructText(memory);
  memory->setString(sf::String(text));
}

// Null while no font has been set, so scripts must check the handle before using it.
const sf::Font* GetFont(const sf::Text* self) { return self->getFont(); }
void SetFont(const sf::Font* font, sf::Text* self) {
  // The library keeps a reference; there is no way to take a font away again.
  if (!font) throw std::invalid_argument("SetFont: the font is null");
  self->setFont(*font);
}
unsigned GetCharacterSize(const sf::Text* self) { return self->getCharacterSize(); }
// Glyphs larger than the graphics driver's biggest texture crash the library's glyph
// loading instead of failing; 4096 pixels fit under every driver's limit.
constexpr unsigned kLargestCharacterSize = 4096;
// Exactly 4096 is accepted and 4097 throws; the check comes first, so a refused size leaves the
// text as it was.
void SetCharacterSize(unsigned size, sf::Text* self) {
  if (size > kLargestCharacterSize) throw std::length_error("Too large character size");
  self->setCharacterSize(size);
}
// What scripts call Color is the fill colour. The reference points into the text itself, so it is
// good only while that text lives.
const sf::Color& GetColor(const sf::Text* self) { return self->getFillColor(); }
void SetColor(const sf::Color& color, sf::Text* self) { self->setFillColor(color); }
// Both directions use the library's 8-bit conversion with the global locale.
std::string GetString(const sf::Text* self) { return self->getString().toAnsiString(); }
void SetString(const std::string& text, sf::Text* self) { self->setString(sf::String(text)); }
// Styles are bits that combine, so they travel as a plain unsigned: Bold | Underlined is 1 | 4 =
// 5, a value that no single Style constant has.
unsigned GetStyle(const sf::Text* self) { return self->getStyle(); }
void SetStyle(unsigned style, sf::Text* self) { self->setStyle(style); }

// The enum goes into a namespace named like the type, so scripts write sf::Text::Bold just as C++
// code does.
void RegisterStyles(asIScriptEngine* engine) {
  NamespaceGuard inText(engine, "sf::Text");
  drawing::Check(engine->RegisterEnum("Style"), "enum Style");
  const struct {
    const char* name;
    sf::Text::Style value;
  } styles[] = {{"Regular", sf::Text::Regular},
                {"Bold", sf::Text::Bold},
                {"Italic", sf::Text::Italic},
                {"Underlined", sf::Text::Underlined},
                {"StrikeThrough", sf::Text::StrikeThrough}};
  for (const auto& style : styles)
    drawing::Check(engine->RegisterEnumValue("Style", style.name, style.value),
                   std::string("Style::") + style.name);
}

}  // namespace

// Font, Color and the global string type must already be registered, since the declarations below
// name them. The type itself comes before its behaviours and methods, which attach to it by name
// in the sf namespace.
void RegisterText(asIScriptEngine* engine) {
  NamespaceGuard sf(engine, "sf");
  const char* type = "Text";
  drawing::ValueType<sf::Text>(engine, type);
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructText));
  Behaviour(engine, type, asBEHAVE_CONSTRUCT, "void f(const ::string&in)",
            asFUNCTION(ConstructTextOf));
  drawing::CopyBehaviours<sf::Text>(engine, type);
  Behaviour(engine, type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(drawing::Destruct<sf::Text>));
  // The guard inside switches to sf::Text and gives sf back on return; the registrations after
  // this line still look up Text in sf.
  RegisterStyles(engine);
  drawing::AssignMethod<sf::Text>(engine, type);
  drawing::RegisterBoundsBlock<sf::Text>(engine, type);
  drawing::RegisterTransformBlock<sf::Text>(engine, type);
  Method(engine, type, "const Font@ get_Font() const", asFUNCTION(GetFont));
  Method(engine, type, "void SetFont(const Font@)", asFUNCTION(SetFont));
  Method(engine, type, "uint get_CharacterSize() const", asFUNCTION(GetCharacterSize));
  Method(engine, type, "void set_CharacterSize(uint)", asFUNCTION(SetCharacterSize));
  Method(engine, type, "const Color& get_Color() const", asFUNCTION(GetColor));
  Method(engine, type, "void set_Color(const Color&in)", asFUNCTION(SetColor));
  Method(engine, type, "::string get_String() const", asFUNCTION(GetString));
  Method(engine, type, "void set_String(const ::string&in)", asFUNCTION(SetString));
  Method(engine, type, "uint get_Style() const", asFUNCTION(GetStyle));
  Method(engine, type, "void set_Style(uint)", asFUNCTION(SetStyle));
}
