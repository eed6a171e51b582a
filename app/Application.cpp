#include "app/Application.h"

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <angelscript.h>
#include <scriptarray.h>
#include <scriptmath.h>
#include <scriptstdstring.h>
#include <iostream>
#include <string>
#include <typeindex>

#include "app/MainLoop.h"
#include "app/watch/FileWatcher.h"
#include "game/GameState.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcesApi.h"
#include "script/BindingTable.h"
#include "script/Preservers.h"
#include "script/Printing.h"
#include "script/ScriptManager.h"
#include "script_api/MathTypes.h"
#include "script_api/Time.h"

using namespace AngelScript;

namespace {

constexpr int kWindowUserData = 27361;
constexpr int kFontUserData = 61559;

}  // namespace

Timespan MeasureClockPrecision(const std::function<Timestamp()>& clock) {
  Timespan best(10000000000);
  for (int i = 0; i < 1000; ++i) {
    const Timestamp start = clock();
    Timestamp next = clock();
    while (next == start) next = clock();
    if (next - start < best) best = next - start;
  }
  return best;
}

void PrintClockLines(std::ostream& out, Timestamp now, Timespan precision) {
  out << now << std::endl;
  out << "Clock precision seems to be ~" << precision << std::endl;
  if (precision > Timespan(2000000))
    out << "This might lead to problems running the application on your platform..." << std::endl;
}

Application::Application() : stateManager(std::make_unique<StateManager>(this)) {
  PrintClockLines(std::cout, Now(), MeasureClockPrecision(&Now));
  // Creation and destruction follow this order, whatever the registration order.
  services.SetOrder({typeid(ScriptManager), typeid(sf::RenderWindow), typeid(Application),
                     typeid(sf::Font), typeid(FileWatcher), typeid(ResourceManager)});
  Register<ScriptManager>();
  Register<sf::RenderWindow>();
  Register<FileWatcher>();
  Register<ResourceManager>();
  Register<sf::Font>();
  RegisterInstance(this);
}

Application::~Application() {
  stateManager.reset();
  services.DestroyAll();
}

void Application::Init() {
  const Timestamp start = Now();
  StartServices();
  Get<sf::Font>()->loadFromFile("FiraSans-Regular.otf");  // without it the font stays empty

  ScriptManager& scripts = *Get<ScriptManager>();
  scripts.AddExtension("Array", [](asIScriptEngine* e) { RegisterScriptArray(e, true); });
  scripts.AddPreservedType("array", [] { return new ScriptManager::CArrayType(); });
  scripts.AddExtension("Math", [](asIScriptEngine* e) { RegisterScriptMath(e); });
  scripts.AddExtension("String", [](asIScriptEngine* e) { RegisterStdString(e); });
  scripts.AddPreservedType("string",
                           [] { return new ScriptManager::CSimpleType<std::string>(); });
  scripts.AddExtension("String Utils", [](asIScriptEngine* e) { RegisterStdStringUtils(e); });
  scripts.AddExtension("Printing", [](asIScriptEngine* e) { RegisterPrinting(e); });
  scripts.AddExtension("Math types", &RegisterMathTypes);
  AddTimeExtension(scripts);
  InstallBindingTable(scripts);
  AddResourcesExtension(scripts, *Get<ResourceManager>());
  scripts.Init();

  asIScriptEngine* engine = scripts.GetEngine();
  engine->SetUserData(Get<sf::RenderWindow>(), kWindowUserData);
  engine->SetUserData(Get<sf::Font>(), kFontUserData);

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

  Get<FileWatcher>()->Watch(".");
  std::cout << "Init took " << (Now() - start) << std::endl;
}

void Application::Run() {
  std::cout << "Application started in " << (Now() - Anchor().stamp) << std::endl;
  sf::RenderWindow& window = *Get<sf::RenderWindow>();
  FileWatcher& watcher = *Get<FileWatcher>();
  ScriptManager& scripts = *Get<ScriptManager>();
  stateManager->target = &window;

  window.create(sf::VideoMode(800, 600, 32), "Kestrunel #34", sf::Style::Default,
                sf::ContextSettings());
  MainLoop loop(window, *stateManager, scripts, watcher);
  loop.uiView = window.getDefaultView();
  loop.worldView = sf::View(sf::Vector2f(0, 0), sf::Vector2f(0, 2500));
  FitViews(window.getSize(), loop.uiView, loop.worldView);
  window.setView(loop.worldView);

  stateManager->ChangeTo<GameState>();
  loop.worldView = window.getView();  // a view the state set while entering stays

  loop.Begin(Now());
  while (window.isOpen()) loop.Frame(Now());
}
