#pragma once
// The user-data slots of what scripts see (the mechanism: script/calls/UserData.h): the
// application sets the window and the font, and whoever runs an entity's draw method
// its render states.

#include "script/calls/UserData.h"

namespace sf {
class Font;
class RenderStates;
class RenderWindow;
}  // namespace sf

namespace user_data {

inline constexpr EngineKey kWindow{27361};       // the window; read by the mouse position
inline constexpr EngineKey kDefaultFont{61559};  // the default font; read by the text constructors
inline constexpr ContextKey kRenderStates{22343};  // the states of the entity whose script draw
                                                   // method runs
template <>
struct EngineSlot<kWindow> {
  using Type = sf::RenderWindow;
};
template <>
struct EngineSlot<kDefaultFont> {
  using Type = const sf::Font;
};
template <>
struct ContextSlot<kRenderStates> {
  using Type = const sf::RenderStates;
};

}  // namespace user_data
