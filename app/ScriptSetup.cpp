#include "app/ScriptSetup.h"

#include <scriptmath.h>

#include <string>

#include "game/EntityApi.h"
#include "resources/ResourcesApi.h"
#include "script/BindingTable.h"
#include "script/Preservers.h"
#include "script/Printing.h"
#include "script/ScriptArray.h"
#include "script/ScriptManager.h"
#include "script/ScriptString.h"
#include "script/StringUtils.h"
#include "script_api/MathTypes.h"
#include "script_api/Time.h"

using namespace AngelScript;

void AddScriptExtensions(ScriptManager& scripts, ResourceManager& resources) {
  scripts.AddExtension("Array", [](asIScriptEngine* e) { RegisterArray(e, true); });
  scripts.AddPreservedType("array", [] { return new ScriptManager::CArrayType(); });
  scripts.AddExtension("Math", [](asIScriptEngine* e) { RegisterScriptMath(e); });
  scripts.AddExtension("String", &RegisterString);
  scripts.AddPreservedType("string", [] { return new ScriptManager::CSimpleType<std::string>(); });
  scripts.AddExtension("String Utils", &RegisterStringUtils);
  scripts.AddExtension("Printing", [](asIScriptEngine* e) { RegisterPrinting(e); });
  scripts.AddExtension("Math types", &RegisterMathTypes);
  AddTimeExtension(scripts);
  InstallBindingTable(scripts);
  AddResourcesExtension(scripts, resources);
  scripts.AddExtension("Entity", &RegisterEntityApi);
}

void DeclareApplicationHooks(ScriptManager& scripts) {
  scripts.DeclareHook("Tick", "void f(const Timespan&in)");
  scripts.DeclareHook("Update", "void f(const Timespan&in)");
  scripts.DeclareHook("Draw", "void f(sf::Renderer@)");
  scripts.DeclareHook("DrawUI", "void f(sf::Renderer@)");
  scripts.DeclareHook("Keyboard.Key", "void f(sf::Keyboard::Key, bool)");
  scripts.DeclareHook("Joystick.Button", "void f(uint, uint, bool)");
  scripts.DeclareHook("Joystick.Moved", "void f(uint, sf::Joystick::Axis, float)");
  scripts.DeclareHook("Mouse.Button", "void f(const sf::Vec2&in, sf::Mouse::Button, bool)");
  scripts.DeclareHook("Mouse.Moved", "void f(const sf::Vec2&in)");
  scripts.DeclareHook("Text.Entered", "void f(uint)");
}
