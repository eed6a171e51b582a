/*
 * Drives the main loop and its helpers with made-up frame times, events and file changes, while
 * the windows are real. A test passes the time to Frame, feeds events through pollEvent and file
 * changes through a fake source, then compares the order of what came out. The states write their
 * callbacks to one shared list; the script tests at the end read printed output or the saved file
 * instead. Begin has to come before the first Frame, because it sets the time from which that
 * frame's length is measured.
 */
#include <gtest/gtest.h>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/MainLoop.h"
#include "script/host/ScriptManager.h"
#include "state/StateManager.h"
#include "support/ScriptHarness.h"
#include "watch/FakeChangeSource.h"
#include "watch/FileWatcher.h"

namespace {

// A Timespan counts nanoseconds, which is why 15 ms shows up as 15000000 in the recorded calls.
constexpr Timespan ms(std::int64_t n) { return Timespan(n * 1000000); }

// Uses the stepper as a frame does: add the elapsed time once, then take steps until it refuses.
// Returns how many there were.
int RunFrame(FixedStepper& stepper, Timespan elapsed) {
  stepper.Add(elapsed);
  int steps = 0;
  while (stepper.Step()) ++steps;
  return steps;
}

TEST(FixedStepper, CountsWholeStepsAndCarriesTheRest) {
  FixedStepper stepper(ms(15));
  // 40 ms is two steps of 15 ms with 10 ms left over for the next frame.
  EXPECT_EQ(RunFrame(stepper, ms(40)), 2);
  EXPECT_EQ(stepper.Accumulated(), ms(10));
  EXPECT_EQ(RunFrame(stepper, ms(4)), 0);  // 14 ms: still short
  EXPECT_EQ(RunFrame(stepper, ms(1)), 1);  // exactly one step
  EXPECT_EQ(stepper.Accumulated(), ms(0));
  // After a stall the frame runs its bound and drops the whole steps beyond it.
  EXPECT_EQ(RunFrame(stepper, ms(3007)), FixedStepper::kMaxStepsPerFrame);
  // 3007 ms is 200 whole steps and 7 ms. The steps beyond the bound are dropped, but the 7 ms is
  // kept, so 8 ms more completes a step.
  EXPECT_EQ(stepper.Accumulated(), ms(7));
  EXPECT_EQ(RunFrame(stepper, ms(8)), 1);
}

TEST(FitViews, FollowsTheWindowAspectAndKeepsTheWorldCentre) {
  sf::View ui;
  // The width is 0 because FitViews works it out from the height and the window's shape: 2500 *
  // 1000 / 500 = 5000.
  sf::View world(sf::Vector2f(30, -40), sf::Vector2f(0, 2500));
  FitViews(sf::Vector2u(1000, 500), ui, world);
  EXPECT_EQ(ui.getSize(), sf::Vector2f(1000, 500));
  // The interface view has one unit per pixel and its centre at half the window's size, which puts
  // (0, 0) in the top left corner.
  EXPECT_EQ(ui.getCenter(), sf::Vector2f(500, 250));
  EXPECT_EQ(world.getSize(), sf::Vector2f(5000, 2500));
  EXPECT_EQ(world.getCenter(), sf::Vector2f(30, -40));
}

// Kept outside the states, so the record survives when a test replaces one state with another.
// Tests that use it clear it first.
std::vector<std::string> calls;

// Writes each callback down as text, with the event's type number or the time in nanoseconds, so
// that one comparison checks both order and values.
struct RecordingState : IState {
  void OnEvent(const sf::Event& e) override { calls.push_back("event " + std::to_string(e.type)); }
  void Tick(const Timespan& t) override { calls.push_back("tick " + std::to_string(t.count())); }
  void Update(const Timespan& t) override {
    calls.push_back("update " + std::to_string(t.count()));
  }
  void Draw(sf::RenderTarget*) override { calls.push_back("draw"); }
  void DrawUI(sf::RenderTarget*) override { calls.push_back("drawui"); }
};

// A real window (under the test display) with made-up frame times and events.
class MainLoopTest : public ::testing::Test {
 protected:
  // Sets the loop up in the order it needs: window, state, views, event source, and Begin last.
  void SetUp() override {
    calls.clear();
    window.create(sf::VideoMode(800, 600, 32), "loop test");
    states.target = &window;
    states.SetState(new RecordingState(), false);
    loop.uiView = window.getDefaultView();
    loop.worldView = sf::View(sf::Vector2f(0, 0), sf::Vector2f(0, 2500));
    // Fills in the world view's missing width; at 800 by 600 a height of 2500 gives about 3333.
    FitViews(window.getSize(), loop.uiView, loop.worldView);
    // Takes the place of the window's own events, so nothing from the display can disturb a test.
    // Like the real call, it returns false once nothing is waiting.
    loop.pollEvent = [this](sf::Event& e) {
      if (queued.empty()) return false;
      e = queued.front();
      queued.pop_front();
      return true;
    };
    loop.Begin(start);
  }

  static sf::Event Text(sf::Uint32 c) {
    sf::Event e;
    e.type = sf::Event::TextEntered;
    e.text.unicode = c;
    return e;
  }

  sf::RenderWindow window;
  StateManager states;
  ScriptManager scripts;
  FileWatcher watcher;
  // Built from the four members above, so it must stay below them: it is then constructed after
  // them and destroyed before them.
  MainLoop loop{window, states, scripts, watcher};
  std::deque<sf::Event> queued;
  Timestamp start{Timespan(1000000000)};
};

// Events come faster than frames under load (mouse motion): a frame that took only some
// of them would fall further behind with every frame.
TEST_F(MainLoopTest, AFrameTakesEveryWaitingEventInOrderBeforeItsSteps) {
  std::vector<std::string> expected;
  // A mix of typed text, key presses and mouse moves, so that a loop that favoured or merged one
  // kind would break the expected order.
  for (int i = 0; i < 300; ++i) {
    sf::Event e = Text(static_cast<sf::Uint32>('a' + i % 26));
    if (i % 3 == 1) {
      e.type = sf::Event::KeyPressed;
      e.key.code = sf::Keyboard::Num1;
    } else if (i % 3 == 2) {
      e.type = sf::Event::MouseMoved;
    }
    queued.push_back(e);
    expected.push_back("event " + std::to_string(e.type));
  }
  // 40 ms gives two ticks of 15 ms and carries 10 ms over. Update gets the full 40 ms, once, after
  // the ticks.
  loop.Frame(start + ms(40));
  for (const char* rest : {"tick 15000000", "tick 15000000", "update 40000000", "draw", "drawui"})
    expected.push_back(rest);
  EXPECT_EQ(calls, expected);
  EXPECT_TRUE(queued.empty());

  // What arrives between frames is all taken by the next one.
  calls.clear();
  queued = {Text('0'), Text('1')};
  loop.Frame(start + ms(45));  // 10 ms carried + 5 ms: one step
  const std::vector<std::string> second = {"event 4",        "event 4", "tick 15000000",
                                           "update 5000000", "draw",    "drawui"};
  EXPECT_EQ(calls, second);
  EXPECT_TRUE(queued.empty());
}

// The frame takes what was waiting when it began; what comes while it handles those is
// the next frame's, so handlers slower than the events cannot keep a frame from ending.
TEST_F(MainLoopTest, EventsThatComeWhileAFrameHandlesItsOwnWaitForTheNext) {
  // Puts each event back in the queue while handling it, so a loop that polled until the queue was
  // empty would never finish the frame.
  struct Echo : RecordingState {
    std::deque<sf::Event>* queue = nullptr;
    void OnEvent(const sf::Event& e) override {
      RecordingState::OnEvent(e);
      queue->push_back(e);
    }
  };
  auto* echo = new Echo();
  echo->queue = &queued;
  states.SetState(echo, true);
  queued = {Text('0'), Text('1')};
  loop.Frame(start + ms(1));
  // Text events have type 4. There is no tick, since 1 ms is short of a step.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"event 4", "event 4", "update 1000000", "draw", "drawui"}));
  EXPECT_EQ(queued.size(), 2u);

  // A source that never runs dry still lets the frame end, after its bound.
  calls.clear();
  int polled = 0;
  loop.pollEvent = [&polled](sf::Event& e) {
    ++polled;
    e = Text('x');
    return true;
  };
  // A state that adds nothing to the queue, so the counts below come from the endless source
  // alone.
  states.SetState(new RecordingState(), true);
  loop.Frame(start + ms(2));
  EXPECT_EQ(polled, static_cast<int>(MainLoop::kMaxEventsPerFrame));
  // Each polled event reached the state; the other three calls are update, draw and drawui. Only 2
  // ms have gathered by now, so there is no tick.
  EXPECT_EQ(calls.size(), MainLoop::kMaxEventsPerFrame + 3);
  EXPECT_EQ(calls.back(), "drawui");
}

TEST_F(MainLoopTest, ClosedAndResizedAreHandledByTheLoopAndTheFrameStillRuns) {
  sf::Event closed;
  closed.type = sf::Event::Closed;
  sf::Event resized;
  resized.type = sf::Event::Resized;
  // What follows a Closed is not handled: the loop ends with this frame.
  queued = {resized, closed, Text('0')};
  loop.Frame(start + ms(1));
  // The window is closed by now, yet a further frame still updates and draws.
  loop.Frame(start + ms(2));
  EXPECT_FALSE(window.isOpen());
  // Neither Resized nor Closed is passed on to the state, and the text after Closed turns up in
  // neither frame.
  const std::vector<std::string> expected = {"update 1000000", "draw", "drawui",
                                             "update 1000000", "draw", "drawui"};
  EXPECT_EQ(calls, expected);
}

// The world view is read back from the target after Draw, so a state can move the camera there. A
// view set in DrawUI is not kept: the interface stays centred at half of 800 by 600.
TEST_F(MainLoopTest, AViewSetWhileDrawingTheWorldIsKept) {
  struct Zoomer : RecordingState {
    void Draw(sf::RenderTarget* target) override {
      sf::View v = target->getView();
      v.setCenter(7, 8);
      target->setView(v);
    }
    void DrawUI(sf::RenderTarget* target) override {
      sf::View v = target->getView();
      v.setCenter(100, 100);
      target->setView(v);
    }
  };
  states.SetState(new Zoomer(), true);
  loop.Frame(start + ms(1));
  EXPECT_EQ(loop.worldView.getCenter(), sf::Vector2f(7, 8));
  EXPECT_EQ(loop.uiView.getCenter(), sf::Vector2f(400, 300));
}

TEST_F(MainLoopTest, ChangedFilesArePrintedOnePerFrameInQueueOrder) {
  // Filled before it is handed over, because the watcher takes ownership and the pointer here is
  // empty afterwards.
  auto source = std::make_unique<FakeChangeSource>();
  source->batches.push_back({"Game/a.as", "Game/b.as"});
  watcher.AddSource(std::move(source));
  testing::internal::CaptureStdout();
  loop.Frame(start + ms(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Game/a.as was modified!\n");
  testing::internal::CaptureStdout();
  // Two frames under one capture: the first prints the remaining file and the second must print
  // nothing.
  loop.Frame(start + ms(2));
  loop.Frame(start + ms(3));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Game/b.as was modified!\n");
}

// The state hears every input before the scripts' hooks do.
TEST(MainLoopHooks, StateFirstThenHook) {
  calls.clear();
  ScriptHarness h(ScriptHarness::Api::Game);
  ASSERT_TRUE(h.Load(R"(
    class Listener {
      void Bind() { Hooks::Add("Text.Entered", "OnText"); }
      void OnText(uint c) { println("hook text " + c); }
    }
    void OnLoad() { Listener l; l.Bind(); }
  )"));
  sf::RenderWindow window(sf::VideoMode(200, 100, 32), "loop hooks test");
  StateManager states;
  states.target = &window;
  // Prints instead of recording, so that the state's lines and the script's land in the same
  // output and their order can be compared.
  struct Printing : RecordingState {
    void OnEvent(const sf::Event& e) override {
      std::cout << "state text " << e.text.unicode << "\n";
    }
  };
  states.SetState(new Printing(), false);
  FileWatcher watcher;
  MainLoop loop(window, states, h.scripts, watcher);
  sf::Uint32 next = 48;
  // Delivers 48 and 49, then ends: the value before the increment is compared with 50, so 50 is
  // written to the event but reported as not there.
  loop.pollEvent = [&next](sf::Event& e) {
    e.type = sf::Event::TextEntered;
    e.text.unicode = next;
    return next++ < 50;
  };
  loop.Begin(Timestamp());
  // Drops what loading printed, so the comparison sees this frame alone.
  h.ClearOutput();
  loop.Frame(Timestamp() + ms(1));
  EXPECT_EQ(h.Out(), "state text 48\nhook text 48\nstate text 49\nhook text 49\n");
}

// The renderer maps through the view of the hook it is given: the world view in "Draw",
// the pixel view in "DrawUI"; the window size is the same in both.
TEST(MainLoopHooks, TheRendererMapsThroughEachDrawHooksView) {
  ScriptHarness h(ScriptHarness::Api::Game);
  ASSERT_TRUE(h.Load(R"(
    string V(const sf::Vec2&in v) { return "" + v.X + "," + v.Y; }
    void Show(const string&in hook, sf::Renderer@ r) {
      println(hook + " " + V(r.MapPixelToCoords(sf::Vec2(100, 50))) + " " +
              V(r.MapPixelToCoords(sf::Vec2(0, 0))) + " " +
              V(r.MapCoordsToPixel(sf::Vec2(0, 0))) + " " + V(r.WindowSize));
    }
    class Painter {
      void Bind() { Hooks::Add("Draw", "World"); Hooks::Add("DrawUI", "Interface"); }
      void World(sf::Renderer@ r) { Show("world", r); }
      void Interface(sf::Renderer@ r) { Show("ui", r); }
    }
    void OnLoad() { Painter p; p.Bind(); }
  )")) << h.Err();
  sf::RenderWindow window(sf::VideoMode(200, 100, 32), "loop views test");
  StateManager states;
  states.target = &window;
  states.SetState(new RecordingState(), false);
  FileWatcher watcher;
  MainLoop loop(window, states, h.scripts, watcher);
  loop.pollEvent = [](sf::Event&) { return false; };
  // The game's views: the world 2500 high around (0, 0), the interface in pixels.
  loop.uiView = window.getDefaultView();
  loop.worldView = sf::View(sf::Vector2f(0, 0), sf::Vector2f(0, 2500));
  FitViews(window.getSize(), loop.uiView, loop.worldView);
  loop.Begin(Timestamp());
  h.ClearOutput();
  loop.Frame(Timestamp() + ms(1));
  // The world is 5000 by 2500 around (0, 0) on 200 by 100 pixels, so the middle pixel (100, 50)
  // maps to (0, 0) and the corner pixel to (-2500, -1250). In the interface view pixels and
  // coordinates are the same numbers.
  EXPECT_EQ(h.Out(),
            "world 0,0 -2500,-1250 100,50 200,100\n"
            "ui 100,50 0,0 0,0 200,100\n")
      << h.Err();
}

// Saving a file that a script includes rebuilds the script.
TEST(MainLoopIncludes, ASavedIncludeRebuildsItsIncluders) {
  // mkdtemp writes the name it picks over the X's, so this must be an array that can be changed
  // and not a pointer to a literal.
  char pattern[] = "/tmp/kestrunel-loop-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // script is loaded.
  std::ofstream(dir + "/Shared.as") << "int Answer() { return 1; }\n";
  std::ofstream(dir + "/Main.as") << "#include \"Shared.as\"\n"
                                     "void OnReload() { println('main ' + Answer()); }\n";
  ScriptHarness h;
  h.Init();
  ASSERT_TRUE(h.scripts.LoadFromFile(dir + "/Main.as")) << h.Err();
  sf::RenderWindow window(sf::VideoMode(200, 100, 32), "loop includes test");
  StateManager states;
  states.target = &window;
  FileWatcher watcher;
  auto source = std::make_unique<FakeChangeSource>();
  // Names the included file alone, so Main.as can be rebuilt only through what is known of its
  // includes.
  source->batches.push_back({dir + "/Shared.as"});
  watcher.AddSource(std::move(source));
  MainLoop loop(window, states, h.scripts, watcher);
  loop.pollEvent = [](sf::Event&) { return false; };
  // The new text must be in place before the frame, which reads the file again when it takes the
  // change. "main 2" below shows that the includer was built from it.
  std::ofstream(dir + "/Shared.as") << "int Answer() { return 2; }\n";
  loop.Begin(Timestamp());
  h.ClearOutput();
  loop.Frame(Timestamp() + ms(1));
  EXPECT_EQ(h.Out(), dir + "/Shared.as was modified!\nmain 2\n") << h.Err();
  std::filesystem::remove_all(dir);
}

}  // namespace

// What a frame's scripts store is in the file when the frame ends, and a reload of the
// script keeps counting from the stored value.
TEST(MainLoopStorage, AFrameThatStoredSomethingEndsWithItOnDisk) {
  ScriptHarness h(ScriptHarness::Api::Game);
  const std::string script = R"(
    class Counter {
      void Bind() { Hooks::Add("Update", "OnUpdate"); }
      void OnUpdate(const Timespan&in) { Storage::SetInt("frames", Storage::GetInt("frames") + STEP); }
    }
    Counter counter;
    void OnLoad() { counter.Bind(); }
  )";
  // Makes two versions of the script that differ in the amount added per frame, which shows in the
  // file which version ran.
  const auto withStep = [&](const char* step) {
    std::string text = script;
    text.replace(text.find("STEP"), 4, step);
    return text;
  };
  ASSERT_TRUE(h.Load(withStep("1")));
  sf::RenderWindow window(sf::VideoMode(200, 100, 32), "loop storage test");
  StateManager states;
  states.target = &window;
  FileWatcher watcher;
  MainLoop loop(window, states, h.scripts, watcher);
  loop.pollEvent = [](sf::Event&) { return false; };
  // Hands the loop the harness's saved data, which it then writes out at the end of a frame that
  // changed it.
  loop.saved = &h.saved;
  loop.Begin(Timestamp());
  loop.Frame(Timestamp() + ms(1));
  EXPECT_EQ(h.savedFiles.files["/data/save.json"], "{\n  \"frames\": 1\n}\n");
  ASSERT_TRUE(h.Load(withStep("10")));
  loop.Frame(Timestamp() + ms(2));
  EXPECT_FALSE(h.saved.Dirty());
  // The new script adds 10 to the stored 1. Starting over would give 10, and the old script still
  // running would give 2.
  EXPECT_EQ(h.savedFiles.files["/data/save.json"], "{\n  \"frames\": 11\n}\n");
  // One write for each of the two frames, and none for the reload between them.
  EXPECT_EQ(h.savedFiles.writes, 2);
}
