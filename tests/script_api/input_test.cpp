/*
 * Checks the keyboard, joystick and mouse functions that scripts call, from registration to run
 * time. One test reads the engine's declarations without loading a script. The others compile a
 * small script through the fixture's harness, run it and compare what it printed or the exception
 * it raised. Output gathers in the harness, so a test that runs several functions clears it before
 * the part it compares. Tests that need a real pointer or keyboard skip themselves when DISPLAY is
 * not set.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/Window/Joystick.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <cstdint>
#include <string>

#include "script_api/AudioInputFixture.h"
#include "script_api/declaration_order.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// Names the engine user data slot where the mouse test leaves its window pointer. The native side
// of sf::Mouse::Position has to read the same slot, or the position stays at the origin.
constexpr int kWindowUserData = 27361;

using InputApi = GameScriptTest;

TEST_F(InputApi, DeclarationsInOrder) {
  h.Init();
  asIScriptEngine* e = h.Engine();
  ExpectGlobalFunctionsInOrder(e, "sf::Keyboard",
                               {"bool IsPressed(Key)", "void ShowVirtual(bool)"});
  ExpectGlobalFunctionsInOrder(
      e, "sf::Joystick",
      {"bool IsConnected(uint)", "bool IsPressed(uint,uint)", "float AxisPosition(uint,Axis)",
       "Vec2 StickPosition(uint,Stick=Left)"});
  ExpectGlobalFunctionsInOrder(e, "sf::Mouse", {"bool IsPressed(Button)", "Vec2 get_Position()"});

  ExpectEnumValues(e, "sf::Mouse::Button",
                   {{"Left", 0}, {"Right", 1}, {"Middle", 2}, {"XButton1", 3}, {"XButton2", 4}});
  ExpectEnumValues(
      e, "sf::Joystick::Axis",
      {{"X", 0}, {"Y", 1}, {"Z", 2}, {"RX", 3}, {"RY", 4}, {"RZ", 5}, {"PovX", 6}, {"PovY", 7}});
  ExpectEnumValues(e, "sf::Joystick::Stick", {{"Left", 0}, {"Right", 1}, {"Pov", 2}});
  // The count is asserted before the loop because the loop uses each value as an index. That works
  // only while the keys run from 0 to 100 without a gap and are registered in that order, which
  // gives 101 entries.
  asITypeInfo* key = e->GetTypeInfoByDecl("sf::Keyboard::Key");
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(key->GetEnumValueCount(), 101u);
  // Every name is the library's key of the same value, spot-checked across the groups.
  const std::pair<int, const char*> keys[] = {
      {0, "A"},          {25, "Z"},         {26, "Num0"},    {35, "Num9"},      {36, "Escape"},
      {48, "SemiColon"}, {53, "BackSlash"}, {56, "Dash"},    {59, "BackSpace"}, {70, "Divide"},
      {71, "Left"},      {74, "Down"},      {75, "Numpad0"}, {84, "Numpad9"},   {85, "F1"},
      {99, "F15"},       {100, "Pause"},
  };
  for (const auto& [value, name] : keys) {
    // Starts at -1, which no key has, so a lookup that leaves it unwritten cannot pass for key 0.
    int registered = -1;
    EXPECT_STREQ(key->GetEnumValueByIndex(value, &registered), name);
    EXPECT_EQ(registered, value);
  }
  EXPECT_EQ(e->GetTypeInfoByDecl("sf::Keyboard::Key")->GetNamespace(), std::string("sf::Keyboard"));
  EXPECT_EQ(h.Err(), "");
}

// The application's input hooks name these enumerations; a script method written with them
// binds (the declarations match as text) and receives the values native code passes.
TEST_F(InputApi, HookDeclarationsBindAndReceiveValues) {
  // The three methods take the enumerations as typed parameters and are bound by name in Bind(),
  // so a mismatch in a declaration shows up as a missing output line further down. Each method
  // also compares its value with a named constant, which ties the number to the script's name for
  // it.
  ASSERT_TRUE(h.Load(R"(
    class Listener {
      void OnKey(sf::Keyboard::Key key, bool pressed) {
        println("key " + key + " " + pressed + " " + (key == sf::Keyboard::Key::Z));
      }
      void OnAxis(uint joystick, sf::Joystick::Axis axis, float position) {
        println("axis " + joystick + " " + axis + " " + position + " " +
                (axis == sf::Joystick::Axis::RZ));
      }
      void OnButton(const sf::Vec2&in at, sf::Mouse::Button button, bool pressed) {
        println("button " + at.X + "," + at.Y + " " + button + " " + pressed + " " +
                (button == sf::Mouse::Button::Right));
      }
      void Bind() {
        Hooks::Add("Keyboard.Key", "OnKey");
        Hooks::Add("Joystick.Moved", "OnAxis");
        Hooks::Add("Mouse.Button", "OnButton");
      }
    }
    Listener listener;
    void main() { listener.Bind(); }
  )")) << h.Err();
  ASSERT_TRUE(h.Run("void main()")) << h.exception;
  // Drops whatever loading and binding printed, so that the comparison below sees the hook output
  // alone.
  h.ClearOutput();

  // Native code passes the library's own enumerators, whose names can differ from the script's:
  // sf::Joystick::V is 5, which scripts call RZ, hence "axis 3 5 -42.5 true". The joystick number
  // is spelled std::uint32_t to agree with the script's uint.
  h.scripts.Hooks().CallByName("Keyboard.Key", sf::Keyboard::Z, true);
  h.scripts.Hooks().CallByName("Joystick.Moved", std::uint32_t{3}, sf::Joystick::V, -42.5f);
  h.scripts.Hooks().CallByName("Mouse.Button", sf::Vector2f(12.f, 34.f), sf::Mouse::Right, false);
  EXPECT_EQ(h.Out(),
            "key 25 true true\n"
            "axis 3 5 -42.5 true\n"
            "button 12,34 1 false true\n");
}

// Enumeration values outside their lists (a script can convert any integer) are refused
// before the library sees them; joystick and button numbers past the library's fixed counts
// read as not connected and not pressed.
TEST_F(InputApi, ValuesOutsideTheLibrarysRange) {
  // The small wrappers take a plain int and convert it in the script, which is how a value without
  // an enumerator gets to the native function. In Far(), 8 and 32 are the first joystick and
  // button numbers past the library's 8 and 32. 4000000000 does not fit a signed 32-bit int:
  // treated as one it would be -294967296 and slip under a plain upper limit check.
  ASSERT_TRUE(h.Load(R"(
    void Key(int k) { sf::Keyboard::IsPressed(sf::Keyboard::Key(k)); }
    void Button(int b) { sf::Mouse::IsPressed(sf::Mouse::Button(b)); }
    void Axis(int a) { sf::Joystick::AxisPosition(0, sf::Joystick::Axis(a)); }
    void Stick(int s) { sf::Joystick::StickPosition(0, sf::Joystick::Stick(s)); }
    void Far() {
      println(sf::Joystick::IsConnected(8) || sf::Joystick::IsConnected(4000000000));
      println(sf::Joystick::IsPressed(8, 0) || sf::Joystick::IsPressed(0, 32) ||
              sf::Joystick::IsPressed(4000000000, 4000000000));
      println(sf::Joystick::AxisPosition(4000000000, sf::Joystick::Axis::X));
      sf::Vec2 v = sf::Joystick::StickPosition(8, sf::Joystick::Stick::Pov);
      println(v.X + "," + v.Y);
    }
  )")) << h.Err();
  // Upper cases use the first value past each list: 101 keys, 5 buttons, 8 axes and 3 sticks all
  // count from 0. Negative cases show that the lower end is checked as well and that the message
  // prints the value signed.
  const struct {
    const char* function;
    int value;
    const char* exception;
  } cases[] = {
      {"void Key(int)", 101, "Invalid sf::Keyboard::Key value 101"},
      {"void Key(int)", -1, "Invalid sf::Keyboard::Key value -1"},
      {"void Button(int)", 5, "Invalid sf::Mouse::Button value 5"},
      {"void Axis(int)", 8, "Invalid sf::Joystick::Axis value 8"},
      {"void Axis(int)", -3, "Invalid sf::Joystick::Axis value -3"},
      {"void Stick(int)", 3, "Invalid sf::Joystick::Stick value 3"},
      {"void Stick(int)", -1, "Invalid sf::Joystick::Stick value -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + std::to_string(c.value));
    // SetArgDWord takes an unsigned 32-bit value, so -1 travels as 0xFFFFFFFF and the script's int
    // parameter reads it as -1 again.
    EXPECT_FALSE(h.Run(c.function, [&](asIScriptContext* ctx) { ctx->SetArgDWord(0, c.value); }));
    EXPECT_EQ(h.exception, c.exception);
  }
  h.ClearOutput();
  ASSERT_TRUE(h.Run("void Far()")) << h.exception;
  EXPECT_EQ(h.Out(), "false\nfalse\n0\n0,0\n");
}

// The pointer position is in the window's pixels, whatever its view; with no window in the
// engine (tools, test hosts) it is the origin.
TEST_F(InputApi, MousePositionIsRelativeToTheWindow) {
  ASSERT_TRUE(h.Load(R"(
    void main() { sf::Vec2 p = sf::Mouse::Position; println(p.X + "," + p.Y); }
  )")) << h.Err();
  // Has to run before a window is stored in the engine. It also comes before the display check, so
  // this half is tested on machines without a display.
  EXPECT_EQ(RunMain(), "0,0\n");

  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  sf::RenderWindow window(sf::VideoMode(200, 150), "mouse");
  h.Engine()->SetUserData(&window, kWindowUserData);
  // This view is centred on (-490, -490) and turned, so a position mapped through it would be
  // nowhere near the pixel values expected below. Only an unmapped pixel position can match.
  sf::View zoomed(sf::FloatRect(-500.f, -500.f, 20.f, 20.f));
  zoomed.setRotation(30.f);
  window.setView(zoomed);
  // The pointer is moved with the library's own call, relative to the window, and read back
  // through the script; the second point must give "17,93". EXPECT does not leave the function on
  // a mismatch, so the slot is still cleared afterwards.
  for (const sf::Vector2i at : {sf::Vector2i(0, 0), sf::Vector2i(17, 93)}) {
    sf::Mouse::setPosition(at, window);
    EXPECT_EQ(RunMain(), std::to_string(at.x) + "," + std::to_string(at.y) + "\n");
  }
  // The engine holds a bare pointer and belongs to the fixture, which outlives this local window.
  // Clearing the slot keeps the engine from pointing at a destroyed window.
  h.Engine()->SetUserData(nullptr, kWindowUserData);
}

// The real-time queries reach the library: with nothing held down, nothing is pressed.
TEST_F(InputApi, KeyboardAndMouseQueriesUnderADisplay) {
  if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  // Takes the last key and the last mouse button of their lists, so the top valid values are shown
  // to pass the range check. The ShowVirtual calls print nothing; they only have to run through.
  ASSERT_TRUE(h.Load(R"(
    void main() {
      println(sf::Keyboard::IsPressed(sf::Keyboard::Key::Pause));
      println(sf::Keyboard::IsPressed(sf::Keyboard::Key::A));
      println(sf::Mouse::IsPressed(sf::Mouse::Button::XButton2));
      sf::Keyboard::ShowVirtual(true);
      sf::Keyboard::ShowVirtual(false);
    }
  )")) << h.Err();
  EXPECT_EQ(RunMain(), "false\nfalse\nfalse\n");
}

}  // namespace
