// The flow's keys, played through the real game state and game scripts: Backspace
// restarts, Escape pauses with its menu, the level select starts any level, and every
// level's demonstration plays the table's solution to the level's end.

#include <gtest/gtest.h>

#include <string>

#include "tests/content/ContentGame.h"

namespace {

using content::ContentGame;
using Key = sf::Keyboard::Key;

class Flow : public testing::Test {
 protected:
  void SetUp() override {
    if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    game.Enter();
    ASSERT_TRUE(game.StepToBeat());
  }
  void Press(Key key, int times = 1) {
    for (int i = 0; i < times; ++i) game.Press(key);
  }
  // From play: the pause menu, its third item, then the level of that index.
  void Select(int index) {
    Press(Key::Escape);
    Press(Key::Down, 2);
    Press(Key::Return);
    // The list wraps: back to where it opened, the level in play.
    Press(Key::Up, static_cast<int>(names.size()));
    const int from = Current();
    if (index > from) Press(Key::Down, index - from);
    if (index < from) Press(Key::Up, from - index);
    Press(Key::Return);
  }
  int Current() {
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
      if (game.State().LevelPath() == names[i] + ".lvl") return i;
    return -1;
  }

  ContentGame game;
  // In play order, as the flow's level table has them.
  const std::vector<std::string> names{
      "Tutorial1", "Tutorial2", "Tutorial3", "Tutorial4", "Zigzag", "TheLock",  "OpenFloor",
      "Maze",      "Keys",      "Shutters",  "Switches",  "Guard",  "Crossing", "NightWatch"};
};

TEST_F(Flow, BackspaceRestartsTheLevelAndItsCount) {
  ASSERT_TRUE(game.Play("10"));
  ASSERT_TRUE(game.Play(""));
  EXPECT_EQ(game.Count("command 10 TURN_RIGHT (1 on Tutorial1)\n"), 1);
  Press(Key::BackSpace);
  EXPECT_EQ(game.Count("level Tutorial1 restarted\n"), 1);
  EXPECT_TRUE(GameStateProbe(game.State()).History().empty());
  EXPECT_FLOAT_EQ(game.CurrentLevel().robot.targetHeading, 0.0f);
  ASSERT_TRUE(game.Play("1"));
  EXPECT_EQ(game.Count("command 1 FULL_FORWARD (1 on Tutorial1)\n"), 1);
  EXPECT_EQ(game.Err(), "");
}

TEST_F(Flow, EscapePausesAndResumesAndTheMenuRestarts) {
  ASSERT_TRUE(game.Play("1"));
  Press(Key::Escape);
  EXPECT_EQ(game.Count("paused\n"), 1);
  EXPECT_TRUE(game.State().Paused());
  const sf::Vector2f at = game.CurrentLevel().robot.getPosition();
  game.Key('0');
  for (int i = 0; i < 150; ++i) game.Step();
  EXPECT_EQ(game.CurrentLevel().robot.getPosition(), at);
  EXPECT_EQ(game.Count("command 0 "), 0);
  Press(Key::Escape);
  EXPECT_EQ(game.Count("resumed\n"), 1);
  EXPECT_FALSE(game.State().Paused());

  // The menu's second item restarts.
  Press(Key::Escape);
  Press(Key::Down);
  Press(Key::Return);
  EXPECT_FALSE(game.State().Paused());
  EXPECT_EQ(game.Count("level Tutorial1 restarted\n"), 1);
  EXPECT_EQ(game.Err(), "");
}

TEST_F(Flow, TheLevelSelectStartsAnyLevel) {
  Select(5);
  EXPECT_EQ(game.State().LevelPath(), "TheLock.lvl");
  EXPECT_EQ(game.Count("level TheLock: The lock"), 1);
  EXPECT_FALSE(game.State().Paused());
  Select(1);
  EXPECT_EQ(game.State().LevelPath(), "Tutorial2.lvl");
  EXPECT_EQ(game.Err(), "");
}

// A run started from the level select counts the levels it played, against their pars.
TEST_F(Flow, ARunFromASelectedLevelTotalsTheLevelsItPlayed) {
  Select(12);
  int total = 0;
  for (const char* name : {"Crossing", "NightWatch"}) {
    content::Solution solution;
    std::string error;
    ASSERT_TRUE(content::ReadSolution(name, solution, error)) << error;
    ASSERT_EQ(game.State().LevelPath(), std::string(name) + ".lvl");
    for (const std::string& beat : solution.beats) ASSERT_TRUE(game.Play(beat));
    const std::string done = std::string("level ") + name + " done: ";
    for (int i = 0; i < 67 * 20 && game.Count(done) == 0; ++i) game.Step();
    ASSERT_EQ(game.Count(done), 1) << game.Out();
    total += solution.Commands();
  }
  // Each par is its level's solution, so the totals agree.
  const std::string totals = std::to_string(total);
  EXPECT_EQ(game.Count("all 2 levels done: " + totals + " commands, par " + totals + "\n"), 1)
      << game.Out();
  EXPECT_EQ(game.Err(), "");
}

// "Watch the solution" types the table's solution beat by beat; the level then starts
// again for the player, and the demonstration's commands are the par.
TEST_F(Flow, EveryLevelsDemonstrationClearsIt) {
  for (int index = 0; index < static_cast<int>(names.size()); ++index) {
    const std::string name = names[index];
    SCOPED_TRACE(name);
    content::Solution solution;
    std::string error;
    ASSERT_TRUE(content::ReadSolution(name, solution, error)) << error;
    Select(index);
    ASSERT_EQ(game.State().LevelPath(), name + ".lvl");
    Press(Key::Escape);
    Press(Key::Down, 3);
    Press(Key::Return);
    // The table's solution is the one the solutions test plays.
    const std::string shown = "level " + name + ": watching its solution: ";
    const std::string out = game.Out();
    const std::size_t at = out.find(shown);
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t from = at + shown.size();
    content::Solution table;
    ASSERT_TRUE(content::ParseSolution(out.substr(from, out.find('\n', from) - from), table, error))
        << error;
    EXPECT_EQ(table.beats, solution.beats);
    const std::string done = "level " + name + " demonstrated: ";
    for (int i = 0; i < 67 * 120 && game.Count(done) == 0; ++i) game.Step();
    const int n = solution.Commands();
    EXPECT_EQ(game.Count(done + std::to_string(n) + (n == 1 ? " command\n" : " commands\n")), 1)
        << game.Out();
    EXPECT_EQ(game.Count("level " + name + " done: "), 0) << "a demonstration cleared it";
    EXPECT_EQ(game.State().LevelPath(), name + ".lvl");
  }
  // Escape stops a demonstration: the level starts again, the player's.
  Press(Key::Escape);
  Press(Key::Down, 3);
  Press(Key::Return);
  ASSERT_TRUE(game.StepToBeat());
  ASSERT_TRUE(game.StepToBeat());
  const int restarts = game.Count(" restarted\n");
  Press(Key::Escape);
  EXPECT_EQ(game.Count(" restarted\n"), restarts + 1);
  EXPECT_FALSE(game.State().Paused());
  const int commands = game.Count("\ncommand ");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.StepToBeat());
  EXPECT_EQ(game.Count("\ncommand "), commands) << "the demonstration went on typing";
  EXPECT_EQ(game.Err(), "");
}

// Progress between runs: the best of each cleared level goes to the saved data; a game
// started with some cleared offers the first level not cleared; a damaged file starts
// afresh and says so.
TEST(FlowProgress, ClearedLevelsAreSavedAndOfferedBackAndADamagedFileIsSaidSo) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  {
    ContentGame game;
    game.Enter();
    ASSERT_TRUE(game.StepToBeat());
    EXPECT_EQ(game.Count("continue from"), 0);  // nothing cleared yet: no offer
    ASSERT_TRUE(game.Play("1"));
    for (int i = 0; i < 67 * 20 && game.Count("goals reached") == 0; ++i) game.Step();
    game.Step();
    // Saved as the goals are reached, before the view has spun away.
    EXPECT_EQ(game.Count(" done: "), 0);
    EXPECT_EQ(game.Saved().GetInt("best.Tutorial1", -1), 1);
    for (int i = 0; i < 67 * 20 && game.Count(" done: ") == 0; ++i) game.Step();
    ASSERT_EQ(game.Count("level Tutorial1 done: 1 command"), 1);
    EXPECT_EQ(game.Saved().GetInt("best.Tutorial1", -1), 1);
    EXPECT_FALSE(game.Saved().Has("best.Tutorial2"));
  }
  {
    ContentGame game;
    game.Saved().SetInt("best.Tutorial1", 1);
    game.Saved().SetInt("best.Tutorial2", 4);
    game.Enter();
    EXPECT_EQ(game.Count("continue from level 3: Stopping?\n"), 1) << game.Out();
    EXPECT_TRUE(game.State().Paused());
    game.Press(sf::Keyboard::Return);
    EXPECT_FALSE(game.State().Paused());
    EXPECT_EQ(game.State().LevelPath(), "Tutorial3.lvl");
    EXPECT_EQ(game.Err(), "");
  }
  {
    ContentGame game;
    // Cut in half by a crash: not JSON any more.
    game.SavedFiles().files = {{"/data/save.json", "{\"best.Tutorial1\": 1, \"best.Tut"}};
    game.Saved().Load();
    game.Enter();
    EXPECT_EQ(game.Count("Your saved progress could not be read"), 1) << game.Out();
    EXPECT_EQ(game.Count("continue from"), 0);
    EXPECT_FALSE(game.State().Paused());
  }
}

}  // namespace
