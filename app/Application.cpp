#include "app/Application.h"

#include <angelscript.h>
#include <malloc.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Err.hpp>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <typeindex>

#include "app/Display.h"
#include "app/ErrorPanel.h"
#include "app/FramePacer.h"
#include "app/LinuxFrameClock.h"
#include "app/MainLoop.h"
#include "app/ScriptSetup.h"
#include "base/Log.h"
#include "game/GameState.h"
#include "resources/ResourceManager.h"
#include "script/calls/FaultLog.h"
#include "script/host/ScriptManager.h"
#include "script_api/UserData.h"
#include "storage/DataFolder.h"
#include "storage/LinuxFileSystem.h"
#include "storage/SaveStore.h"
#include "watch/FileWatcher.h"

using namespace AngelScript;

// Waits in each try for the clock to show a new value, so a clock that stands still would keep it
// here forever.
Timespan MeasureClockPrecision(const std::function<Timestamp()>& clock) {
  // Ten seconds in nanoseconds, a start value that any ordinary step undercuts.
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
  // Strictly above 2 ms: a precision of exactly 2000000 prints no warning.
  if (precision > Timespan(2000000))
    out << "This might lead to problems running the application on your platform..." << std::endl;
}

Application::Application()
    : stateManager(std::make_unique<StateManager>()),
      files(std::make_unique<LinuxFileSystem>()),
      saveStore(std::make_unique<SaveStore>(*files, DataFolder())) {
  PrintClockLines(Log::Out(), Now(), MeasureClockPrecision(&Now));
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
  // Leaving the states unloads the game scripts; their objects then go with the host's.
  if (ScriptManager* scripts = services.Get<ScriptManager>()) scripts->BeginQuit();
  stateManager.reset();
  // The fault log goes with the services. What scripts store while they end is still
  // written, by the store's own end after them (the close path's last write), and
  // trouble with it goes to standard error alone.
  Log::Route(nullptr);
  services.DestroyAll();
}

void KeepFrameMemory() {
  // The graphics driver takes a block of some 2 MB for every frame and gives it back;
  // by default the allocator hands the top of its heap back to the system each time and
  // the next frame faults every page of it in again (a quarter of the main thread's
  // time at --fps 60). Blocks of 4 MB and more still come from the system and go back
  // to it when freed, and more than 16 MB free at the top of the heap is still given
  // back, so a large state's memory is returned as before.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
}

void Application::Init() {
  const Timestamp start = Now();
  KeepFrameMemory();
  if (!DisplayAvailable())
    throw std::runtime_error("cannot open the X display: is DISPLAY set to a running X server?");
  StartServices();
  // Without it the font stays empty. Not from a pipe or a device: the start would block.
  std::error_code error;
  const std::filesystem::file_status font = std::filesystem::status("FiraSans-Regular.otf", error);
  if (!std::filesystem::exists(font))
    sf::err() << "Failed to load font \"FiraSans-Regular.otf\" (no such file in "
              << std::filesystem::current_path(error).string()
              << "; the game runs in its content/ folder)" << std::endl;
  else if (!std::filesystem::is_regular_file(font))
    sf::err() << "Failed to load font \"FiraSans-Regular.otf\" (not a plain file)" << std::endl;
  else
    Get<sf::Font>()->loadFromFile("FiraSans-Regular.otf");

  ScriptManager& scripts = *Get<ScriptManager>();
  // Problems of the layers below (the saved data) are told as any problem is: standard
  // error and the panel, where a write that works again takes its failure away.
  Log::Route(&scripts.Faults());
  saveStore->Load();
  AddScriptExtensions(scripts, *Get<ResourceManager>(), *saveStore);
  scripts.Init();

  asIScriptEngine* engine = scripts.GetEngine();
  user_data::Set<user_data::kWindow>(engine, Get<sf::RenderWindow>());
  user_data::Set<user_data::kDefaultFont>(engine, Get<sf::Font>());

  DeclareApplicationHooks(scripts);

  Get<FileWatcher>()->Watch(".");
  Log::Out() << "Init took " << (Now() - start) << std::endl;
}

LevelServices Application::GameServices() const {
  return LevelServices{Get<ScriptManager>(), Get<ResourceManager>()};
}

void Application::Run() {
  Log::Out() << "Application started in " << (Now() - Anchor().stamp) << std::endl;
  sf::RenderWindow& window = *Get<sf::RenderWindow>();
  FileWatcher& watcher = *Get<FileWatcher>();
  ScriptManager& scripts = *Get<ScriptManager>();
  stateManager->target = &window;

  window.create(sf::VideoMode(800, 600, 32), "Kestrunel #34", sf::Style::Default,
                sf::ContextSettings());
  ErrorPanel panel(scripts.Faults(), Get<sf::Font>());  // outlives the loop that draws it
  MainLoop loop(window, *stateManager, scripts, watcher);
  if (errorPanel) loop.overlay = &panel;
  loop.saved = saveStore.get();
  loop.uiView = window.getDefaultView();
  loop.worldView = sf::View(sf::Vector2f(0, 0), sf::Vector2f(0, 2500));
  FitViews(window.getSize(), loop.uiView, loop.worldView);
  window.setView(loop.worldView);

  // Owned by the state manager from here, even when entering it throws.
  GameState* state = new GameState(GameServices(), Get<sf::Font>());
  state->SetBeatPeriod(beatPeriod);
  stateManager->SetState(state, false);
  loop.changedFile = [state](const std::string& path) { return state->FileChanged(path); };
  loop.removedFile = [state](const std::string& path) { state->FileRemoved(path); };
  loop.worldView = window.getView();  // a view the state set while entering stays

  const Pacing pacing = PacingFor(frameLimit);
  window.setVerticalSyncEnabled(pacing.verticalSync);
  LinuxFrameClock frameClock;
  FramePacer pacer(frameClock, pacing.cap);
  loop.Begin(pacer.Start());
  while (window.isOpen()) {
    loop.Frame(pacer.Next());
    // The state is the manager's and stays current while the window is open.
    if (state->QuitAsked()) window.close();
  }
}
