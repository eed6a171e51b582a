/*
 * Holds the ordered list of script binding groups and feeds it to a ScriptManager. The rows are
 * built once, on the first call to BindingTable, and InstallBindingTable walks them from top to
 * bottom, so a row's place decides when its extension is added. Each row's name is used both for
 * the extension and for the preserved type.
 */
#include "script_api/BindingTable.h"

#include <SFML/Graphics/CircleShape.hpp>
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/System/Vector3.hpp>

#include "script/reload/Preservers.h"
#include "script_api/Audio.h"
#include "script_api/Drawables.h"
#include "script_api/Input.h"
#include "script_api/Render.h"
#include "script_api/SoundPreserver.h"
#include "script_api/ValueTypes.h"

namespace {

// Builds a factory for types that a plain CSimpleType can carry across a reload. Each call of the
// factory makes a new object and hands back a bare pointer, which the factory does not keep. Sound
// needs its own preserver instead.
template <typename T>
ReloadTracker::PreserverFactory Copying() {
  return [] { return new CSimpleType<T>(); };
}

}  // namespace

const std::vector<BindingTableRow>& BindingTable() {
  // One row per group, in registration order; a later group may use the types of the
  // rows above it (most use sf::Vec2).
  static const std::vector<BindingTableRow> rows = {
      {"Vec2", &RegisterVec2, Copying<sf::Vector2f>()},
      {"Vec3", &RegisterVec3, Copying<sf::Vector3f>()},
      {"Rect", &RegisterRect, Copying<sf::FloatRect>()},
      {"View", &RegisterView, Copying<sf::View>()},
      {"Renderer", &RegisterRenderer, {}},
      {"Color", &RegisterColor, Copying<sf::Color>()},
      {"Texture", &RegisterTexture, {}},
      {"CircleShape", &RegisterCircleShape, Copying<sf::CircleShape>()},
      {"RectangleShape", &RegisterRectangleShape, Copying<sf::RectangleShape>()},
      {"ConvexShape", &RegisterConvexShape, Copying<sf::ConvexShape>()},
      {"Sprite", &RegisterSprite, Copying<sf::Sprite>()},
      {"Font", &RegisterFont, {}},
      {"Text", &RegisterText, Copying<sf::Text>()},
      {"Music", &RegisterMusic, {}},
      {"Sound", &RegisterSound, [] { return new SoundPreserver(); }},
      {"Listener", &RegisterListener, {}},
      {"Keyboard", &RegisterKeyboard, {}},
      {"Joystick", &RegisterJoystick, {}},
      {"Mouse", &RegisterMouse, {}},
  };
  return rows;
}

void InstallBindingTable(ScriptManager& scripts) {
  for (const BindingTableRow& row : BindingTable()) {
    if (row.registration) scripts.AddExtension(row.name, row.registration);
    // Rows written with {} hold an empty factory, so Music, for example, gets an extension but no
    // preserved type.
    if (row.preserverFactory) scripts.Tracker().AddPreservedType(row.name, row.preserverFactory);
  }
}
