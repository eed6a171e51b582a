/*
 * Gives scripts the current state of keys, joysticks and the mouse by asking the library at the
 * moment of the call; no state is kept here between calls. Each Register function opens a
 * namespace, registers the enumerations first and then the functions whose declarations name them.
 * Script enumeration values arrive in the hooks as plain ints, pass CheckRange and are then cast
 * to the library's type. Joystick and button numbers are plain unsigned values and give a neutral
 * answer when out of range, while a bad enumeration value throws.
 */
#include "script_api/Input.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <stdexcept>
#include <string>

#include "script_api/Namespace.h"
#include "script_api/UserData.h"

using namespace AngelScript;

namespace {

// The script enumerations are the library's codes; the hooks pass those codes on as they are.
static_assert(sf::Keyboard::Z == 25 && sf::Keyboard::Num0 == 26 && sf::Keyboard::Escape == 36);
// These asserts pin codes at the edges of the key groups, so a library that inserts or moves a key
// there stops the build instead of giving scripts the wrong name for a key.
static_assert(sf::Keyboard::Left == 71 && sf::Keyboard::Numpad0 == 75 && sf::Keyboard::F1 == 85);
static_assert(sf::Keyboard::Pause == 100 && sf::Keyboard::KeyCount == 101);
static_assert(sf::Mouse::XButton2 == 4 && sf::Mouse::ButtonCount == 5);
static_assert(sf::Joystick::R == 3 && sf::Joystick::V == 5 && sf::Joystick::PovY == 7);

// Scripts can convert any integer to an enumeration; the library indexes arrays with some of
// these values, so a value outside the enumeration is refused with a script exception.
void CheckRange(int value, int count, const char* type) {
  // The count itself is already outside: with the 101 keys, 100 (Pause) passes, while 101 and -1
  // throw.
  if (value < 0 || value >= count)
    throw std::out_of_range(std::string("Invalid ") + type + " value " + std::to_string(value));
}

// The script names of the keys, in the library's order (value = position).
const char* const kKeyNames[] = {
    "A",       "B",       "C",        "D",         "E",         "F",        "G",
    "H",       "I",       "J",        "K",         "L",         "M",        "N",
    "O",       "P",       "Q",        "R",         "S",         "T",        "U",
    "V",       "W",       "X",        "Y",         "Z",         "Num0",     "Num1",
    "Num2",    "Num3",    "Num4",     "Num5",      "Num6",      "Num7",     "Num8",
    "Num9",    "Escape",  "LControl", "LShift",    "LAlt",      "LSystem",  "RControl",
    "RShift",  "RAlt",    "RSystem",  "Menu",      "LBracket",  "RBracket", "SemiColon",
    "Comma",   "Period",  "Quote",    "Slash",     "BackSlash", "Tilde",    "Equal",
    "Dash",    "Space",   "Return",   "BackSpace", "Tab",       "PageUp",   "PageDown",
    "End",     "Home",    "Insert",   "Delete",    "Add",       "Subtract", "Multiply",
    "Divide",  "Left",    "Right",    "Up",        "Down",      "Numpad0",  "Numpad1",
    "Numpad2", "Numpad3", "Numpad4",  "Numpad5",   "Numpad6",   "Numpad7",  "Numpad8",
    "Numpad9", "F1",      "F2",       "F3",        "F4",        "F5",       "F6",
    "F7",      "F8",      "F9",       "F10",       "F11",       "F12",      "F13",
    "F14",     "F15",     "Pause",
};
// Ties the table's length to the loop in RegisterKeyboard, which reads one name for each code
// below KeyCount. It checks the number of names, not their order.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == sf::Keyboard::KeyCount);

bool IsKeyPressed(int key) {
  CheckRange(key, sf::Keyboard::KeyCount, "sf::Keyboard::Key");
  return sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(key));
}

// The library keeps a fixed number of joysticks and buttons and does not check its indices; a
// number past them is simply not connected, or not pressed.
bool IsJoystickConnected(unsigned joystick) {
  // The comparison must come first, since && then skips the library call for an index it does not
  // check.
  return joystick < sf::Joystick::Count && sf::Joystick::isConnected(joystick);
}

bool IsJoystickButtonPressed(unsigned joystick, unsigned button) {
  return joystick < sf::Joystick::Count && button < sf::Joystick::ButtonCount &&
         sf::Joystick::isButtonPressed(joystick, button);
}

// Reads 0, the centre position, for a joystick number past the library's limit. The axis is not
// checked here, so callers must pass a valid one.
float ReadAxis(unsigned joystick, sf::Joystick::Axis axis) {
  return joystick < sf::Joystick::Count ? sf::Joystick::getAxisPosition(joystick, axis) : 0.f;
}

// The two arguments fail differently: a wrong axis raises an exception, a wrong joystick number
// just reads as 0.
float AxisPosition(unsigned joystick, int axis) {
  CheckRange(axis, sf::Joystick::AxisCount, "sf::Joystick::Axis");
  return ReadAxis(joystick, static_cast<sf::Joystick::Axis>(axis));
}

// The values are the row numbers of kAxes in StickPosition, and kStickCount, which scripts never
// see, is both the table's size and the limit for CheckRange. A new stick goes before kStickCount
// and needs its own row.
enum Stick { kLeftStick, kRightStick, kPovStick, kStickCount };

sf::Vector2f StickPosition(unsigned joystick, int stick) {
  CheckRange(stick, kStickCount, "sf::Joystick::Stick");
  static const sf::Joystick::Axis kAxes[kStickCount][2] = {
      {sf::Joystick::X, sf::Joystick::Y},
      {sf::Joystick::U, sf::Joystick::V},  // the script's RX and RY
      {sf::Joystick::PovX, sf::Joystick::PovY},
  };
  // The check above keeps the row index inside kAxes; each half is read separately, so an
  // out-of-range joystick number gives (0, 0).
  return {ReadAxis(joystick, kAxes[stick][0]), ReadAxis(joystick, kAxes[stick][1])};
}

bool IsMouseButtonPressed(int button) {
  CheckRange(button, sf::Mouse::ButtonCount, "sf::Mouse::Button");
  return sf::Mouse::isButtonPressed(static_cast<sf::Mouse::Button>(button));
}

sf::Vector2f MousePosition() {
  // Without the application's window (a tool or a test host) there is nothing to be relative
  // to; the origin is given rather than the pointer's place on the desktop.
  asIScriptContext* context = asGetActiveContext();
  // The window hangs on the engine, which is reached through the running context; there is no such
  // context when the call does not come from a script.
  sf::RenderWindow* window =
      context ? user_data::Get<user_data::kWindow>(context->GetEngine()) : nullptr;
  if (!window) return {0.f, 0.f};
  // Pixels counted from the window's top left corner, not view coordinates. They can be negative
  // or exceed the window's size when the pointer is outside it.
  const sf::Vector2i pixel = sf::Mouse::getPosition(*window);
  return {static_cast<float>(pixel.x), static_cast<float>(pixel.y)};
}

}  // namespace

void RegisterKeyboard(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "sf::Keyboard");
  engine->RegisterEnum("Key");
  // The position in kKeyNames becomes the script value, so "Escape" at position 36 is registered
  // as 36, the library's own code.
  for (int key = 0; key < sf::Keyboard::KeyCount; ++key)
    engine->RegisterEnumValue("Key", kKeyNames[key], key);
  engine->RegisterGlobalFunction("bool IsPressed(Key)", asFUNCTION(IsKeyPressed), asCALL_CDECL);
  engine->RegisterGlobalFunction("void ShowVirtual(bool)",
                                 asFUNCTION(sf::Keyboard::setVirtualKeyboardVisible), asCALL_CDECL);
}

void RegisterJoystick(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "sf::Joystick");
  engine->RegisterEnum("Axis");
  // Scripts see R, U and V under the names RX, RY and RZ; the values stay the library's, so
  // AxisPosition can cast them straight back.
  const std::pair<const char*, sf::Joystick::Axis> axes[] = {
      {"X", sf::Joystick::X},       {"Y", sf::Joystick::Y},       {"Z", sf::Joystick::Z},
      {"RX", sf::Joystick::R},      {"RY", sf::Joystick::U},      {"RZ", sf::Joystick::V},
      {"PovX", sf::Joystick::PovX}, {"PovY", sf::Joystick::PovY},
  };
  for (const auto& [name, value] : axes) engine->RegisterEnumValue("Axis", name, value);
  engine->RegisterEnum("Stick");
  engine->RegisterEnumValue("Stick", "Left", kLeftStick);
  engine->RegisterEnumValue("Stick", "Right", kRightStick);
  engine->RegisterEnumValue("Stick", "Pov", kPovStick);

  engine->RegisterGlobalFunction("bool IsConnected(uint)", asFUNCTION(IsJoystickConnected),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("bool IsPressed(uint,uint)", asFUNCTION(IsJoystickButtonPressed),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("float AxisPosition(uint,Axis)", asFUNCTION(AxisPosition),
                                 asCALL_CDECL);
  // Vec2 must already be registered for this declaration to be accepted. The default argument also
  // relies on the Stick values registered above.
  engine->RegisterGlobalFunction("Vec2 StickPosition(uint,Stick=Left)", asFUNCTION(StickPosition),
                                 asCALL_CDECL);
}

void RegisterMouse(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "sf::Mouse");
  engine->RegisterEnum("Button");
  engine->RegisterEnumValue("Button", "Left", sf::Mouse::Left);
  engine->RegisterEnumValue("Button", "Right", sf::Mouse::Right);
  engine->RegisterEnumValue("Button", "Middle", sf::Mouse::Middle);
  engine->RegisterEnumValue("Button", "XButton1", sf::Mouse::XButton1);
  engine->RegisterEnumValue("Button", "XButton2", sf::Mouse::XButton2);
  engine->RegisterGlobalFunction("bool IsPressed(Button)", asFUNCTION(IsMouseButtonPressed),
                                 asCALL_CDECL);
  engine->RegisterGlobalFunction("Vec2 get_Position()", asFUNCTION(MousePosition), asCALL_CDECL);
}
