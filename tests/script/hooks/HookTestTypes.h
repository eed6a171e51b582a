#pragma once
// Small stand-ins for the script types the application's hooks name, so hook tests
// need nothing but the script host: Timespan, sf::Keyboard::Key, sf::Joystick::Axis
// and sf::Renderer (a reference type without counting, like the render target).

#include <angelscript.h>

#include <cstdint>

#include "base/Time.h"
#include "script/host/ScriptManager.h"

namespace hook_test {

enum class Key { A = 0, B = 1, Escape = 36 };
enum class Axis { X = 0, Y = 1, Z = 2, PovY = 7 };
struct FakeTarget {
  int id;
};

inline std::int64_t Nanoseconds(const Timespan& span) { return span.count(); }
inline int TargetId(FakeTarget* target) { return target->id; }

inline void RegisterStandIns(AngelScript::asIScriptEngine* e) {
  using namespace AngelScript;
  e->RegisterObjectType(
      "Timespan", sizeof(Timespan),
      asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<Timespan>());
  e->RegisterObjectMethod("Timespan", "int64 get_Nanoseconds() const property",
                          asFUNCTION(Nanoseconds), asCALL_CDECL_OBJFIRST);
  e->SetDefaultNamespace("sf::Keyboard");
  e->RegisterEnum("Key");
  e->RegisterEnumValue("Key", "A", 0);
  e->RegisterEnumValue("Key", "B", 1);
  e->RegisterEnumValue("Key", "Escape", 36);
  e->SetDefaultNamespace("sf::Joystick");
  e->RegisterEnum("Axis");
  e->RegisterEnumValue("Axis", "X", 0);
  e->RegisterEnumValue("Axis", "Y", 1);
  e->RegisterEnumValue("Axis", "Z", 2);
  e->RegisterEnumValue("Axis", "PovY", 7);
  e->SetDefaultNamespace("sf");
  e->RegisterObjectType("Renderer", 0, asOBJ_REF | asOBJ_NOCOUNT);
  e->RegisterObjectMethod("Renderer", "int get_Id() property", asFUNCTION(TargetId),
                          asCALL_CDECL_OBJFIRST);
  e->SetDefaultNamespace("");
}

// The application's hooks that need only the stand-ins, and the game state's two.
inline void DeclareHooks(ScriptManager& scripts) {
  scripts.Hooks().Declare("Tick", "void f(const Timespan&in)");
  scripts.Hooks().Declare("Update", "void f(const Timespan&in)");
  scripts.Hooks().Declare("Draw", "void f(sf::Renderer@)");
  scripts.Hooks().Declare("Keyboard.Key", "void f(sf::Keyboard::Key, bool)");
  scripts.Hooks().Declare("Joystick.Button", "void f(uint, uint, bool)");
  scripts.Hooks().Declare("Joystick.Moved", "void f(uint, sf::Joystick::Axis, float)");
  scripts.Hooks().Declare("Text.Entered", "void f(uint)");
  scripts.Hooks().Declare("OnCommand", "void f(const string&in, const string&in)");
  scripts.Hooks().Declare("OnLevelEnd", "void f()");
}

}  // namespace hook_test
