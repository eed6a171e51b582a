#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/View.hpp>
#include <cmath>
#include <filesystem>
#include <list>
#include <stdexcept>
#include <string>

#include "game/GameState.h"
#include "game/UserData.h"
#include "tests/game/GameStateFixture.h"

using namespace AngelScript;

namespace {

TEST_F(GameStateTest, WithoutTickWavEntryFails) {
  std::filesystem::remove(game.directory.path / "tick.wav");
  try {
    Enter();
    FAIL() << "entered";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "Failed to load tick.wav (no such file in " +
                                             std::filesystem::current_path().string() +
                                             "; the game runs in its content/ folder)");
  }
}

TEST_F(GameStateTest, EntryLoadsTheGameScriptsAndTheFirstLevelAndLeavingUndoesIt) {
  game.directory.Write("Game/flow.as", "void OnLoad() { println('flow loaded'); }");
  game.directory.Write("Game/more/deep.as", "void OnLoad() { println('deep loaded'); }");
  game.directory.Write("Game/notes.txt", "not a script");
  WriteLevel("Tutorial1.lvl", Board());
  const sf::Vector2f size = target.getView().getSize();
  Enter();
  EXPECT_EQ(target.getView().getSize(), size * 0.5f);
  EXPECT_EQ(Count(game.Out(), "flow loaded\n"), 1u);
  EXPECT_EQ(Count(game.Out(), "deep loaded\n"), 1u);
  EXPECT_TRUE(game.Scripts().Modules().IsLoaded("Game/flow.as"));
  EXPECT_EQ(state->CurrentLevel().width, 10);
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());
  EXPECT_EQ(user_data::Get<user_data::kLevel>(game.Engine()), &state->CurrentLevel());
  // Every module now carries the shared class, and scripts can load levels.
  WriteLevel("Other.lvl", Board().Board(2, 3));
  ASSERT_TRUE(game.LoadScript("probe.as", R"(
    class Thing : ScriptEntity {}
    void Go() { LoadLevel("Other.lvl"); }
  )")) << game.Err();
  ASSERT_TRUE(RunFunction(game.Engine()->GetModule("probe.as"), "void Go()"));
  EXPECT_EQ(state->CurrentLevel().width, 3);

  game.app.States().SetState(nullptr, false);
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("Game/flow.as"));
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("Game/more/deep.as"));
  EXPECT_EQ(user_data::Get<user_data::kLevel>(game.Engine()), nullptr);
  EXPECT_FALSE(game.LoadScript("later.as", "class Thing : ScriptEntity {}"));
}

TEST_F(GameStateTest, ZeroThenOneWithinASecondTurnsLeftOnTheBeat) {
  game.directory.Write("Game/listener.as", kListenerScript);
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);  // the first beat falls at once, on a second without input
  EXPECT_EQ(Inspect().BeatSound().getBuffer(), Inspect().TickSound());
  EXPECT_FLOAT_EQ(Inspect().BeatSound().getVolume(), 20.0f);
  EXPECT_TRUE(Inspect().History().empty());
  EXPECT_EQ(Count(game.Out(), "command"), 0u);

  const float heading = state->CurrentLevel().robot.targetHeading;
  Type("01");
  EXPECT_EQ(Inspect().Input(), "01");
  Beat();
  EXPECT_EQ(Inspect().Input(), "");
  EXPECT_EQ(Inspect().History(), std::list<std::string>{"TURN_LEFT"});
  EXPECT_EQ(Count(game.Out(), "command 01 TURN_LEFT\n"), 1u);
  EXPECT_EQ(Inspect().BeatSound().getBuffer(), Inspect().SuccessSound());
  EXPECT_FLOAT_EQ(Inspect().BeatSound().getVolume(), 25.0f);
  EXPECT_FLOAT_EQ(state->CurrentLevel().robot.targetHeading, heading - 1.5707964f);

  Type("000");
  Beat();
  EXPECT_EQ(Inspect().History(), (std::list<std::string>{"NOP", "TURN_LEFT"}));
  EXPECT_EQ(Count(game.Out(), "command 000 NOP\n"), 1u);
  EXPECT_EQ(Inspect().BeatSound().getBuffer(), Inspect().FailSound());
  EXPECT_FLOAT_EQ(Inspect().BeatSound().getVolume(), 40.0f);
  EXPECT_FLOAT_EQ(state->CurrentLevel().robot.targetHeading, heading - 1.5707964f);

  Beat();  // a silent second
  EXPECT_EQ(Inspect().History().size(), 2u);
  EXPECT_EQ(Inspect().BeatSound().getBuffer(), Inspect().TickSound());
  EXPECT_FLOAT_EQ(Inspect().BeatSound().getVolume(), 20.0f);
  EXPECT_EQ(Count(game.Out(), "command"), 2u);

  // Within a second nothing falls.
  Type("1");
  clock->Advance(kSecond - Timespan(1));
  state->Tick(kStep);
  EXPECT_EQ(Inspect().Input(), "1");
}

// A shorter beat (as tests ask for) falls sooner and scales its late window with it.
TEST_F(GameStateTest, ASetBeatPeriodShortensTheBeatAndItsWindows) {
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  for (const float bad : {0.0f, -1.0f, std::nanf(""), 1e9f})
    EXPECT_THROW(state->SetBeatPeriod(bad), std::invalid_argument) << bad;
  state->SetBeatPeriod(0.5f);
  state->Tick(kStep);  // the first beat
  Type("01");
  clock->Advance(kSecond / 2 - Timespan(1));
  state->Tick(kStep);
  EXPECT_EQ(Inspect().Input(), "01");
  clock->Advance(Timespan(1));
  state->Tick(kStep);
  EXPECT_EQ(Inspect().History(), std::list<std::string>{"TURN_LEFT"});
  clock->Advance(kSecond / 4);
  state->Update(kSecond / 4);
  EXPECT_FLOAT_EQ(state->BeatProgress(), 0.5f);
  // 150 ms before the beat is late for a beat of half a second: the key waits.
  clock->Advance(kSecond / 4 - Timespan(150000000));
  state->Tick(kStep);
  Type("1");
  clock->Advance(Timespan(150000000));
  state->Tick(kStep);
  EXPECT_FALSE(Inspect().Held());
  EXPECT_EQ(Inspect().History().front(), "FULL_FORWARD");
  clock->Advance(kSecond / 2 - Timespan(100000000));
  state->Tick(kStep);
  Type("1");
  clock->Advance(Timespan(100000000));
  state->Tick(kStep);
  EXPECT_TRUE(Inspect().Held());
}

TEST_F(GameStateTest, AShorterBeatFallsSoonerAndTheBallSwingsAcrossItInTime) {
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  const Timespan half = kSecond / 2;
  state->SetBeatPeriod(0.5f);
  state->Tick(kStep);  // the first beat falls at once
  Type("1");
  clock->Advance(half / 2);
  state->Update(Timespan(0));
  EXPECT_FLOAT_EQ(state->BeatProgress(), 0.5f);
  clock->Advance(half / 2 - Timespan(1));
  state->Tick(kStep);
  EXPECT_EQ(Inspect().Input(), "1") << "a beat before its half second was up";
  clock->Advance(Timespan(1));
  state->Tick(kStep);
  EXPECT_EQ(Inspect().History(), std::list<std::string>{"FULL_FORWARD"});
  EXPECT_FLOAT_EQ(Inspect().BallDirection(), -1.0f);
}

TEST_F(GameStateTest, TheHistoryKeepsTheFiveNewestCommands) {
  ASSERT_TRUE(target.create(200, 220));
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  for (const char* bits : {"1", "0", "00", "01", "10", "11"}) {
    Type(bits);
    Beat();
  }
  EXPECT_EQ(Inspect().History(), (std::list<std::string>{"BACK_THAT_ASS_UP", "TURN_RIGHT",
                                                         "TURN_LEFT", "SLOW_FORWARD", "STOP"}));
}

TEST_F(GameStateTest, OnlyZeroAndOneAreTypedAndOnlyWhileALevelIsLoaded) {
  Enter();  // no Tutorial1.lvl: nothing loaded
  Type("0");
  EXPECT_EQ(Inspect().Input(), "");
  state->Tick(kStep);  // the beat falls without a sound: the empty robot has no program
  EXPECT_EQ(Inspect().BeatSound().getBuffer(), nullptr);
  EXPECT_FLOAT_EQ(Inspect().BallDirection(), 1.0f);

  WriteLevel("Other.lvl", Board().Goal(0, 0));
  state->LoadLevel("Other.lvl");
  Type("2a 1\r0");
  sf::Event key;
  key.type = sf::Event::KeyPressed;
  key.key.code = sf::Keyboard::Num0;
  state->OnEvent(key);
  EXPECT_EQ(Inspect().Input(), "10");
}

// A game script that loads Tutorial2 when a level ends.
constexpr const char* kNextLevelFlow = R"(
  class Flow {
    void Bind() { Hooks::Add("OnLevelEnd", "Next"); }
    void Next() { println("level end"); LoadLevel("Tutorial2.lvl"); }
  }
  Flow flow;
  void OnLoad() { flow.Bind(); }
)";

TEST_F(GameStateTest, ALevelWithoutGoalsEndsOnItsFirstStepAndTheScriptsLoadTheNext) {
  // One script: the host cannot yet unload two modules bound to the same hook.
  game.directory.Write("Game/flow.as", kNextLevelFlow);
  WriteLevel("Tutorial1.lvl", Board());
  WriteLevel("Tutorial2.lvl", Board().Board(4, 6).Goal(0, 0));
  Enter();
  state->Tick(kStep);
  EXPECT_TRUE(state->Ending());
  EXPECT_FLOAT_EQ(Inspect().EndTimer(), 2.5f);
  // A key now would be charged to the level that is won: it is ignored, with a cue.
  Type("1");
  EXPECT_EQ(Inspect().Input(), "");
  EXPECT_GT(Inspect().IgnoredCue(), 0.0f);
  Beat();
  EXPECT_EQ(Inspect().History().size(), 0u);

  state->Update(Timespan(2500000000));
  EXPECT_FLOAT_EQ(Inspect().EndTimer(), 0.0f);
  EXPECT_EQ(Count(game.Out(), "level end"), 0u);
  state->Tick(kStep);
  EXPECT_EQ(Count(game.Out(), "level end\n"), 1u);
  EXPECT_FALSE(state->Ending());
  EXPECT_TRUE(Inspect().History().empty());
  EXPECT_EQ(state->CurrentLevel().width, 6);  // Tutorial2, loaded by the script
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());
  state->Tick(kStep);
  EXPECT_FALSE(state->Ending());  // its goal is not completed
}

TEST_F(GameStateTest, ACommandTypedAcrossTheLevelChangeStaysWithTheWonLevel) {
  game.directory.Write("Game/flow.as", kNextLevelFlow);
  WriteLevel("Tutorial1.lvl", Board());
  WriteLevel("Tutorial2.lvl", Board().Board(4, 6).Goal(0, 0));
  Enter();
  state->Tick(kStep);
  ASSERT_TRUE(state->Ending());
  clock->Advance(Timespan(2400000000));
  state->Update(Timespan(2400000000));
  Type("1");  // the first key of "11", in the last tenth of a second of the spin
  EXPECT_GT(Inspect().IgnoredCue(), 0.0f);
  clock->Advance(Timespan(100000000));
  state->Update(Timespan(100000000));
  state->Tick(kStep);
  ASSERT_EQ(state->CurrentLevel().width, 6);  // Tutorial2
  EXPECT_EQ(Inspect().IgnoredCue(), 0.0f) << "the cue went with the won level";
  clock->Advance(Timespan(50000000));
  Type("1");  // its second key, 150 ms after the first
  EXPECT_EQ(Inspect().Input(), "");
  clock->Advance(Timespan(300000000));
  Type("1");  // a key of the new level's own
  EXPECT_EQ(Inspect().Input(), "1");
}

TEST(EndSequence, HelpersFollowTheTimeLeft) {
  sf::View view(sf::Vector2f(0, 0), sf::Vector2f(100, 50));
  ApplyEndSequence(view, 1.25f);
  EXPECT_EQ(view.getSize(), sf::Vector2f(200, 100));
  EXPECT_FLOAT_EQ(view.getRotation(), 56.25f);
  UndoEndSequence(view, 1.25f);
  EXPECT_NEAR(view.getSize().x, 100.0f, 1e-4f);
  EXPECT_NEAR(std::fmod(view.getRotation() + 360.0f, 360.0f), 0.0f, 1e-3f);
  ApplyEndSequence(view, 2.5f);
  EXPECT_NEAR(view.getSize().x, 100.0f, 1e-4f);
  for (float t : {0.0f, -0.01f}) {
    sf::View still(sf::Vector2f(0, 0), sf::Vector2f(100, 50));
    ApplyEndSequence(still, t);
    EXPECT_EQ(still.getSize(), sf::Vector2f(100, 50));
    EXPECT_FLOAT_EQ(still.getRotation(), 0.0f);
  }
  const std::pair<float, int> alphas[] = {{2.5f, 1},     {1.25f, 129}, {0.5f, 205}, {0.01f, 255},
                                          {0.001f, 255}, {0.0f, 255},  {-0.5f, 255}};
  for (const auto& row : alphas) EXPECT_EQ(EndFadeAlpha(row.first), row.second) << row.first;
}

TEST_F(GameStateTest, WhileEndingTheWorldIsZoomedAndTurnedAndFadesOut) {
  LevelWriter w = Board();
  w.Scripted(0, 0, "Probe.as", "Probe");
  w.File("Probe.as", R"(
    class Probe : ScriptEntity {
      void Draw(sf::Renderer@ r) {
        println("view " + r.View.Size.X + "x" + r.View.Size.Y + " " + r.View.Rotation);
      }
    }
  )");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  const sf::View before = target.getView();
  state->Tick(kStep);  // no goals: the end begins
  ASSERT_TRUE(state->Ending());
  state->Update(Timespan(1250000000));
  game.capture.Clear();
  target.clear();
  state->Draw(&target);
  EXPECT_EQ(game.Out(), "view 200x150 56.25\n");
  // The view the main loop keeps: drifted toward the robot, not zoomed or turned.
  const sf::View after = target.getView();
  EXPECT_NEAR(after.getSize().x, before.getSize().x, 1e-3f);
  EXPECT_NEAR(std::fmod(after.getRotation() + 360.0f, 360.0f), 0.0f, 1e-3f);
  const sf::Vector2f drift =
      (state->CurrentLevel().robot.getPosition() - before.getCenter()) * 0.001f;
  EXPECT_NEAR(after.getCenter().x, before.getCenter().x + drift.x, 1e-3f);
  // White floor under black at alpha 129.
  EXPECT_NEAR(Picture().getPixel(100, 75).r, 255 - 129, 1);

  // Once the time is up, before the step that ends the level: black, no zoom.
  state->Update(Timespan(1500000000));
  game.capture.Clear();
  target.clear(sf::Color::White);
  state->Draw(&target);
  EXPECT_EQ(game.Out(), "view 100x75 0\n");
  EXPECT_EQ(Picture().getPixel(100, 75), sf::Color::Black);
}

TEST_F(GameStateTest, ALoadAskedForDuringTheWalkOverTheEntitiesComesAfterIt) {
  LevelWriter first = Board();
  first.Scripted(0, 0, "Jumper.as", "Jumper").Scripted(1, 0, "Jumper.as", "Jumper").Goal(5, 5);
  first.File("Jumper.as", R"(
    class Jumper : ScriptEntity {
      void Tick(const Timespan&in) { println("tick"); LoadLevel("Second.lvl"); }
      void Update(const Timespan&in) { println("update"); LoadLevel("Tutorial1.lvl"); }
    }
  )");
  WriteLevel("Tutorial1.lvl", first);
  WriteLevel("Second.lvl", Board().Board(3, 3).Goal(0, 0));
  Enter();
  ASSERT_EQ(state->CurrentLevel().Entities().size(), 3u);
  game.capture.Clear();
  state->Tick(kStep);
  EXPECT_EQ(game.Out(), "tick\ntick\n");  // both ticked, then the load
  EXPECT_EQ(state->CurrentLevel().width, 3);

  state->LoadLevel("Tutorial1.lvl");
  game.capture.Clear();
  state->Update(kStep);
  EXPECT_EQ(game.Out(), "update\nupdate\n");
  EXPECT_EQ(state->CurrentLevel().Entities().size(), 3u);
}

TEST_F(GameStateTest, LoadingALevelBuildsItsEmbeddedScripts) {
  LevelWriter w = Board();
  w.Goal(0, 0);
  w.levelScript = "Intro.as";
  w.File("Intro.as", "void OnLoad() { println('intro'); } void OnReload() { println('again'); }");
  w.File("notes.txt", "x");
  w.File("as", "void Broken(");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  // Built once for the load: the first build runs OnLoad only.
  EXPECT_EQ(Count(game.Out(), "intro\n"), 1u);
  EXPECT_EQ(Count(game.Out(), "again\n"), 0u);
  EXPECT_TRUE(game.Scripts().Modules().IsLoaded("Tutorial1.lvl/Intro.as"));
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("notes.txt"));
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("as"));
  // Each later load of the level builds it once more.
  state->LoadLevel("Tutorial1.lvl");
  EXPECT_EQ(Count(game.Out(), "intro\n"), 1u);
  EXPECT_EQ(Count(game.Out(), "again\n"), 1u);
}

TEST_F(GameStateTest, TheBallSwingsAcrossTheTopAndNarrowsAtEitherEnd) {
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);  // the beat: moving right to left from its start
  EXPECT_FLOAT_EQ(Inspect().BallDirection(), 1.0f);
  EXPECT_FLOAT_EQ(Inspect().BallOffset(), 0.0f);
  target.setView(target.getDefaultView());

  state->Update(Timespan(0));
  target.clear();
  state->DrawUI(&target);
  sf::Image image = Picture();
  // At the beat: scaled (0.25, 1) at (200 - 25, 5): 5 wide and 20 tall, over the
  // flash of the beat.
  EXPECT_EQ(image.getPixel(177, 20), sf::Color::White);
  EXPECT_NE(image.getPixel(177, 27), sf::Color::White);
  EXPECT_NE(image.getPixel(182, 15), sf::Color::White);
  EXPECT_GT(image.getPixel(150, 15).r, 100);  // the flash

  clock->Advance(Timespan(500000000));
  state->Update(Timespan(500000000));
  EXPECT_FLOAT_EQ(state->BeatProgress(), 0.5f);
  target.clear();
  state->DrawUI(&target);
  image = Picture();
  // Mid-beat: scaled (0.5, 0.5) at (200 - 25 - 50, 5): a circle 10 across.
  EXPECT_EQ(image.getPixel(130, 10), sf::Color::White);
  EXPECT_EQ(image.getPixel(137, 10), sf::Color::Black);
  EXPECT_EQ(image.getPixel(130, 17), sf::Color::Black);

  state->Tick(kStep);
  clock->Advance(Timespan(500000000));
  state->Tick(kStep);  // the next beat: back the other way
  EXPECT_FLOAT_EQ(Inspect().BallDirection(), -1.0f);
  EXPECT_FLOAT_EQ(Inspect().BallOffset(), 100.0f);
}

TEST_F(GameStateTest, TheInterfaceShowsTheInputAndTheHistoryFadingButLegible) {
  ASSERT_TRUE(
      game.app.Get<sf::Font>()->loadFromFile(std::string(CONTENT_DIR) + "/FiraSans-Regular.otf"));
  ASSERT_TRUE(target.create(200, 220));
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  for (const char* bits : {"1", "0", "00", "01", "10", "11"}) {
    Type(bits);
    Beat();
  }
  // The ball and the flash of the beat at the top; the rest has its own rows.
  clock->Advance(Timespan(500000000));
  state->Update(Timespan(500000000));
  for (const char* typed : {"01", "0101010101010101"}) {
    Type(typed);
    target.setView(target.getDefaultView());
    target.clear();
    state->DrawUI(&target);
    const sf::Image image = Picture();
    // The brightest pixel of each band of rows below the beat's bar: the input, then
    // five history lines fading by 30 each, the oldest still well readable.
    std::vector<int> bands;
    bool inBand = false;
    for (unsigned y = 40; y < 220; ++y) {
      int brightest = 0;
      for (unsigned x = 80; x < 200; ++x)
        brightest = std::max<int>(brightest, image.getPixel(x, y).r);
      if (brightest > 0 && !inBand) bands.push_back(0);
      inBand = brightest > 0;
      if (inBand) bands.back() = std::max(bands.back(), brightest);
    }
    ASSERT_EQ(bands.size(), 6u) << typed;
    EXPECT_GE(bands[0], 200);
    for (std::size_t i = 2; i < bands.size(); ++i) {
      EXPECT_LT(bands[i], bands[i - 1]);
      EXPECT_NEAR(bands[i], 255 - 30 * static_cast<int>(i - 1), 30) << i;
    }
    EXPECT_GE(bands.back(), 110);
    // However long, the input stays in the column, clear of the ball's swing.
    for (unsigned y = 40; y < 80; ++y)
      for (unsigned x = 0; x < 80; ++x)
        ASSERT_EQ(image.getPixel(x, y), sf::Color::Black) << typed << " at " << x << ", " << y;
  }
}

// Keys typed at human speed across the beat: a single key in the late window waits for
// a second one, which joins it; alone it becomes its command once the grace is over.
TEST_F(GameStateTest, ASecondKeyJustAfterTheBeatJoinsALateFirstOne) {
  game.directory.Write("Game/listener.as", kListenerScript);
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);  // the first beat; the next falls a second later
  struct Case {
    Timespan before, after;  // the first key ahead of the beat, the second past it
    const char* commands;    // what the beats made of them
  };
  const Timespan ms(1000000);
  const Case cases[] = {
      {100 * ms, 80 * ms, "command 10 TURN_RIGHT\n"},
      {240 * ms, 190 * ms, "command 10 TURN_RIGHT\n"},
      // Early first key: the beat does not wait.
      {400 * ms, 80 * ms, "command 1 FULL_FORWARD\ncommand 0 STOP\n"},
      // The second key past the grace belongs to the next beat.
      {100 * ms, 260 * ms, "command 1 FULL_FORWARD\ncommand 0 STOP\n"},
  };
  for (const Case& c : cases) {
    const std::size_t before = game.Out().size();
    clock->Advance(kSecond - c.before);
    state->Tick(kStep);
    Type("1");
    clock->Advance(c.before);
    state->Tick(kStep);  // the beat
    clock->Advance(c.after);
    state->Tick(kStep);
    Type("0");
    state->Tick(kStep);
    clock->Advance(kSecond - c.after);
    state->Tick(kStep);  // the next beat takes whatever is left
    EXPECT_EQ(game.Out().substr(before), c.commands)
        << c.before.count() / 1000000 << " ms before, " << c.after.count() / 1000000 << " after";
    EXPECT_EQ(Inspect().Input(), "");
  }
  // A lone late key is held, shown as held, and runs when the grace is over.
  clock->Advance(kSecond - 50 * ms);
  state->Tick(kStep);
  Type("1");
  clock->Advance(50 * ms);
  state->Tick(kStep);
  EXPECT_TRUE(Inspect().Held());
  const std::size_t before = game.Out().size();
  clock->Advance(BeatRules::kGrace);
  state->Tick(kStep);
  EXPECT_FALSE(Inspect().Held());
  EXPECT_EQ(game.Out().substr(before), "command 1 FULL_FORWARD\n");
}

// A pause stops the clock of a key waiting at the beat: a key held for its second one
// keeps the rest of its grace, and a late key paused before its beat is still late.
TEST_F(GameStateTest, APauseLeavesALateKeyItsGraceAndItsLateness) {
  game.directory.Write("Game/listener.as", kListenerScript);
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);  // the first beat
  const Timespan ms(1000000);
  const auto pauseFor = [&](Timespan span) {
    state->SetPaused(true);
    clock->Advance(span);
    state->Tick(kStep);
    state->SetPaused(false);
  };

  // Held at the beat, then paused for longer than the grace.
  clock->Advance(kSecond - 100 * ms);
  state->Tick(kStep);
  Type("1");
  clock->Advance(100 * ms);
  state->Tick(kStep);
  ASSERT_TRUE(Inspect().Held());
  std::size_t before = game.Out().size();
  pauseFor(3 * kSecond);
  state->Tick(kStep);
  EXPECT_TRUE(Inspect().Held());
  clock->Advance(BeatRules::kGrace - 10 * ms);
  Type("0");
  state->Tick(kStep);
  EXPECT_EQ(game.Out().substr(before), "command 10 TURN_RIGHT\n");

  // Typed in the late window, paused before the beat.
  clock->Advance(kSecond - BeatRules::kGrace + 10 * ms - 100 * ms);  // 100 ms before it
  state->Tick(kStep);
  Type("1");
  pauseFor(2 * kSecond);
  clock->Advance(100 * ms);
  before = game.Out().size();
  state->Tick(kStep);  // the beat
  EXPECT_TRUE(Inspect().Held());
  Type("0");
  state->Tick(kStep);
  EXPECT_EQ(game.Out().substr(before), "command 10 TURN_RIGHT\n");
}

TEST_F(GameStateTest, PausedTheBeatTheRobotAndTypingStandStill) {
  game.directory.Write("Game/listener.as", kListenerScript);
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  Type("1");
  Beat();
  for (int i = 0; i < 30; ++i) state->Tick(kStep);
  clock->Advance(Timespan(300000000));
  state->Update(Timespan(300000000));
  const float progress = state->BeatProgress();
  const sf::Vector2f at = state->CurrentLevel().robot.getPosition();
  ASSERT_GT(state->CurrentLevel().robot.speed, 0.1f);

  state->SetPaused(true);
  const std::size_t before = game.Out().size();
  Type("0");
  for (int i = 0; i < 3; ++i) {
    clock->Advance(kSecond);
    state->Tick(kStep);
    state->Update(kSecond);
  }
  EXPECT_EQ(state->CurrentLevel().robot.getPosition(), at);
  EXPECT_FLOAT_EQ(state->BeatProgress(), progress);
  EXPECT_EQ(Inspect().Input(), "");
  EXPECT_EQ(game.Out().size(), before);

  // Resumed, the beat has as much of its second left as when it stopped.
  state->SetPaused(false);
  state->Update(Timespan(0));
  EXPECT_FLOAT_EQ(state->BeatProgress(), progress);
  state->Tick(kStep);
  EXPECT_NE(state->CurrentLevel().robot.getPosition(), at);
}

// A restart starts the level in play afresh: what was typed and shown goes with it. A
// plain load (a level loading itself, its file saved) keeps them.
TEST_F(GameStateTest, StartingALevelAgainStartsItAfresh) {
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  Type("1");
  Beat();
  Type("0");
  ASSERT_EQ(Inspect().History().size(), 1u);
  state->LoadLevel("Tutorial1.lvl");
  EXPECT_EQ(Inspect().History().size(), 1u);
  EXPECT_EQ(Inspect().Input(), "0");
  state->StartLevel("Tutorial1.lvl");
  EXPECT_EQ(Inspect().History().size(), 0u);
  EXPECT_EQ(Inspect().Input(), "");
  EXPECT_FLOAT_EQ(state->CurrentLevel().robot.speed, 0.0f);
  // Scripts type through the same door as the keyboard.
  state->TypeKeys("1x0");
  EXPECT_EQ(Inspect().Input(), "10");
}

// A load that waits (asked for while the entities are walked or a level loads) starts
// afresh only when the request that wins is a start: a plain load replacing a start
// keeps what was typed and shown, and a start asked for during a plain load leaves that
// load plain.
TEST_F(GameStateTest, OnlyAStartThatWinsStartsAWaitingLoadAfresh) {
  WriteLevel("Second.lvl", Board().Goal(0, 0));
  LevelWriter third = Board().Goal(0, 0);
  third.File("Third.as", "void OnLoad() { StartLevel('Second.lvl'); }\n");
  WriteLevel("Third.lvl", third);
  const struct {
    const char* calls;  // made from an entity's Tick, in this order
    bool keeps;
  } kCases[] = {
      {"StartLevel('Second.lvl'); LoadLevel('Second.lvl');", true},
      {"LoadLevel('Second.lvl'); StartLevel('Second.lvl');", false},
  };
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.calls);
    const std::string name = "Asker" + std::to_string(++n);
    LevelWriter first = Board().Goal(0, 0);
    first.Scripted(0, 0, name + ".as", "Asker");
    first.File(name + ".as", std::string("class Asker : ScriptEntity { int ticks = 0;\n"
                                         "  void Tick(const Timespan&in) { if (++ticks == 2) { ") +
                                 c.calls + " } } }\n");
    WriteLevel(name + ".lvl", first);
    state->StartLevel(name + ".lvl");
    ASSERT_EQ(state->LevelPath(), name + ".lvl");
    Type("1");
    Beat();
    Type("0");
    ASSERT_EQ(Inspect().History().size(), 1u);
    state->Tick(kStep);  // the entity asks
    EXPECT_EQ(state->LevelPath(), "Second.lvl");
    EXPECT_EQ(Inspect().History().size(), c.keeps ? 1u : 0u);
    EXPECT_EQ(Inspect().Input(), c.keeps ? "0" : "");
  }

  // The level's script starts another level while a plain load of it runs.
  Type("1");
  Beat();
  Type("0");
  ASSERT_EQ(Inspect().History().size(), 1u);
  state->LoadLevel("Third.lvl");
  EXPECT_EQ(state->LevelPath(), "Third.lvl");
  EXPECT_EQ(Inspect().History().size(), 1u);
  EXPECT_EQ(Inspect().Input(), "0");
  state->Update(kStep);  // the start waits for the next frame
  state->Tick(kStep);
  EXPECT_EQ(state->LevelPath(), "Second.lvl");
  EXPECT_EQ(Inspect().History().size(), 0u);
  EXPECT_EQ(Inspect().Input(), "");
}

}  // namespace
