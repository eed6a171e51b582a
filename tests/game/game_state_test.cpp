#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/View.hpp>
#include <cmath>
#include <filesystem>

#include "game/GameState.h"
#include "script/calls/UserData.h"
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
  EXPECT_TRUE(game.Scripts().IsLoaded("Game/flow.as"));
  EXPECT_EQ(state->CurrentLevel().width, 10);
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());
  EXPECT_EQ(user_data::Get<user_data::EngineKey::kLevel>(game.Engine()), &state->CurrentLevel());
  // Every module now carries the shared class, and scripts can load levels.
  WriteLevel("Other.lvl", Board().Board(2, 3));
  ASSERT_TRUE(game.LoadScript("probe.as", R"(
    class Thing : ScriptEntity {}
    void Go() { LoadLevel("Other.lvl"); }
  )")) << game.Err();
  ASSERT_TRUE(RunFunction(game.Engine()->GetModule("probe.as"), "void Go()"));
  EXPECT_EQ(state->CurrentLevel().width, 3);

  game.app.States().SetState(nullptr, false);
  EXPECT_FALSE(game.Scripts().IsLoaded("Game/flow.as"));
  EXPECT_FALSE(game.Scripts().IsLoaded("Game/more/deep.as"));
  EXPECT_EQ(user_data::Get<user_data::EngineKey::kLevel>(game.Engine()), nullptr);
  EXPECT_FALSE(game.LoadScript("later.as", "class Thing : ScriptEntity {}"));
}

TEST_F(GameStateTest, ZeroThenOneWithinASecondTurnsLeftOnTheBeat) {
  game.directory.Write("Game/listener.as", kListenerScript);
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);  // the first beat falls at once, on a second without input
  EXPECT_EQ(state->BeatSound().getBuffer(), state->TickSound());
  EXPECT_FLOAT_EQ(state->BeatSound().getVolume(), 20.0f);
  EXPECT_TRUE(state->History().empty());
  EXPECT_EQ(Count(game.Out(), "command"), 0u);

  const float heading = state->CurrentLevel().robot.targetHeading;
  Type("01");
  EXPECT_EQ(state->Input(), "01");
  Beat();
  EXPECT_EQ(state->Input(), "");
  EXPECT_EQ(state->History(), std::list<std::string>{"TURN_LEFT"});
  EXPECT_EQ(Count(game.Out(), "command 01 TURN_LEFT\n"), 1u);
  EXPECT_EQ(state->BeatSound().getBuffer(), state->SuccessSound());
  EXPECT_FLOAT_EQ(state->BeatSound().getVolume(), 25.0f);
  EXPECT_FLOAT_EQ(state->CurrentLevel().robot.targetHeading, heading - 1.5707964f);

  Type("000");
  Beat();
  EXPECT_EQ(state->History(), (std::list<std::string>{"NOP", "TURN_LEFT"}));
  EXPECT_EQ(Count(game.Out(), "command 000 NOP\n"), 1u);
  EXPECT_EQ(state->BeatSound().getBuffer(), state->FailSound());
  EXPECT_FLOAT_EQ(state->BeatSound().getVolume(), 40.0f);
  EXPECT_FLOAT_EQ(state->CurrentLevel().robot.targetHeading, heading - 1.5707964f);

  Beat();  // a silent second
  EXPECT_EQ(state->History().size(), 2u);
  EXPECT_EQ(state->BeatSound().getBuffer(), state->TickSound());
  EXPECT_FLOAT_EQ(state->BeatSound().getVolume(), 20.0f);
  EXPECT_EQ(Count(game.Out(), "command"), 2u);

  // Within a second nothing falls.
  Type("1");
  clock->Advance(kSecond - Timespan(1));
  state->Tick(kStep);
  EXPECT_EQ(state->Input(), "1");
}

TEST_F(GameStateTest, TheHistoryKeepsTheFiveNewestCommands) {
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  for (const char* bits : {"1", "0", "00", "01", "10", "11"}) {
    Type(bits);
    Beat();
  }
  EXPECT_EQ(state->History(), (std::list<std::string>{"BACK_THAT_ASS_UP", "TURN_RIGHT", "TURN_LEFT",
                                                      "SLOW_FORWARD", "STOP"}));
}

TEST_F(GameStateTest, OnlyZeroAndOneAreTypedAndOnlyWhileALevelIsLoaded) {
  Enter();  // no Tutorial1.lvl: nothing loaded
  Type("0");
  EXPECT_EQ(state->Input(), "");
  state->Tick(kStep);  // the beat falls without a sound: the empty robot has no program
  EXPECT_EQ(state->BeatSound().getBuffer(), nullptr);
  EXPECT_FLOAT_EQ(state->BallDirection(), 1.0f);

  WriteLevel("Other.lvl", Board().Goal(0, 0));
  state->LoadLevel("Other.lvl");
  Type("2a 1\r0");
  sf::Event key;
  key.type = sf::Event::KeyPressed;
  key.key.code = sf::Keyboard::Num0;
  state->OnEvent(key);
  EXPECT_EQ(state->Input(), "10");
}

TEST_F(GameStateTest, ALevelWithoutGoalsEndsOnItsFirstStepAndTheScriptsLoadTheNext) {
  // One script: the host cannot yet unload two modules bound to the same hook.
  game.directory.Write("Game/flow.as", R"(
    class Flow {
      void Bind() { Hooks::Add("OnLevelEnd", "Next"); }
      void Next() { println("level end"); LoadLevel("Tutorial2.lvl"); }
    }
    Flow flow;
    void OnLoad() { flow.Bind(); }
  )");
  WriteLevel("Tutorial1.lvl", Board());
  WriteLevel("Tutorial2.lvl", Board().Board(4, 6).Goal(0, 0));
  Enter();
  state->Tick(kStep);
  EXPECT_TRUE(state->Ending());
  EXPECT_FLOAT_EQ(state->EndTimer(), 2.5f);
  Type("1");
  Beat();  // commands still work meanwhile
  EXPECT_EQ(state->History().size(), 1u);

  state->Update(Timespan(2500000000));
  EXPECT_FLOAT_EQ(state->EndTimer(), 0.0f);
  EXPECT_EQ(Count(game.Out(), "level end"), 0u);
  state->Tick(kStep);
  EXPECT_EQ(Count(game.Out(), "level end\n"), 1u);
  EXPECT_FALSE(state->Ending());
  EXPECT_TRUE(state->History().empty());
  EXPECT_EQ(state->CurrentLevel().width, 6);  // Tutorial2, loaded by the script
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());
  state->Tick(kStep);
  EXPECT_FALSE(state->Ending());  // its goal is not completed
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
  EXPECT_TRUE(game.Scripts().IsLoaded("Tutorial1.lvl/Intro.as"));
  EXPECT_FALSE(game.Scripts().IsLoaded("notes.txt"));
  EXPECT_FALSE(game.Scripts().IsLoaded("as"));
  // Each later load of the level builds it once more.
  state->LoadLevel("Tutorial1.lvl");
  EXPECT_EQ(Count(game.Out(), "intro\n"), 1u);
  EXPECT_EQ(Count(game.Out(), "again\n"), 1u);
}

TEST_F(GameStateTest, TheBallSwingsAcrossTheTopAndNarrowsAtEitherEnd) {
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);  // the beat: moving right to left from its start
  EXPECT_FLOAT_EQ(state->BallDirection(), 1.0f);
  EXPECT_FLOAT_EQ(state->BallOffset(), 0.0f);
  target.setView(target.getDefaultView());

  state->Update(Timespan(0));
  target.clear();
  state->DrawUI(&target);
  sf::Image image = Picture();
  // At the beat: scaled (0.25, 1) at (200 - 25, 5): 5 wide and 20 tall.
  EXPECT_EQ(image.getPixel(177, 20), sf::Color::White);
  EXPECT_EQ(image.getPixel(177, 27), sf::Color::Black);
  EXPECT_EQ(image.getPixel(182, 15), sf::Color::Black);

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
  EXPECT_FLOAT_EQ(state->BallDirection(), -1.0f);
  EXPECT_FLOAT_EQ(state->BallOffset(), 100.0f);
}

TEST_F(GameStateTest, TheInterfaceShowsTheInputAndTheHistoryFading) {
  ASSERT_TRUE(
      game.app.Get<sf::Font>()->loadFromFile(std::string(CONTENT_DIR) + "/FiraSans-Regular.otf"));
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  state->Tick(kStep);
  for (const char* bits : {"1", "0", "00", "01", "10"}) {
    Type(bits);
    Beat();
  }
  Type("01");
  target.setView(target.getDefaultView());
  target.clear();
  state->DrawUI(&target);
  const sf::Image image = Picture();
  // The brightest pixel of each band of rows that has any: the input at the top, then
  // five history lines at alpha 255, 205, 155, 105 and 55.
  std::vector<int> bands;
  bool inBand = false;
  for (unsigned y = 30; y < 150; ++y) {
    int brightest = 0;
    for (unsigned x = 100; x < 200; ++x)
      brightest = std::max<int>(brightest, image.getPixel(x, y).r);
    if (brightest > 0 && !inBand) bands.push_back(0);
    inBand = brightest > 0;
    if (inBand) bands.back() = std::max(bands.back(), brightest);
  }
  ASSERT_EQ(bands.size(), 5u);
  EXPECT_GE(bands[0], 200);
  for (std::size_t i = 1; i < bands.size(); ++i) {
    EXPECT_LT(bands[i], bands[i - 1]);
    EXPECT_NEAR(bands[i], 255 - 50 * static_cast<int>(i), 30) << i;
  }
  int input = 0;
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 130; x < 170; ++x) input = std::max<int>(input, image.getPixel(x, y).r);
  EXPECT_GT(input, 200);
}

}  // namespace
