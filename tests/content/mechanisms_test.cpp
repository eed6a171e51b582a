// The mechanisms of the later levels (content/levels/mechanisms.as) played through the
// real game: the wrong way round leaves a goal open, the way the screen shows works.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/content/ContentGame.h"

namespace {

using content::ContentGame;
using content::Solution;

// Not a check: prints where the robot is after each beat of LEVEL's solution (or of
// BEATS), for whoever writes a solution. Run with --gtest_also_run_disabled_tests.
TEST(Mechanisms, DISABLED_Trace) {
  const char* name = std::getenv("LEVEL");
  ASSERT_NE(name, nullptr);
  Solution solution;
  std::string error;
  if (const char* beats = std::getenv("BEATS")) {
    ASSERT_TRUE(content::ParseSolution(beats, solution, error)) << error;
  } else {
    ASSERT_TRUE(content::ReadSolution(name, solution, error)) << error;
  }
  // The game takes standard output for its own log.
  std::ofstream out(std::getenv("TRACE") ? std::getenv("TRACE") : "trace.txt");
  ContentGame game;
  if (const char* steps = std::getenv("STEPS"))
    game.clockStep = Timespan(1000000000 / std::atoi(steps) + 20000);
  game.Enter();
  ASSERT_TRUE(game.StepToBeat());
  game.State().LoadLevel(std::string(name) + ".lvl");
  for (std::size_t i = 0; i < solution.beats.size() + 30; ++i) {
    game.Play(i < solution.beats.size() ? solution.beats[i] : "");
    const sf::Vector2f p = game.CurrentLevel().robot.getPosition();
    const float t = game.CurrentLevel().tileSize;
    if (const char* shot = std::getenv("SHOT");
        shot && std::atoi(shot) == static_cast<int>(i + 1)) {
      game.DrawFrame();
      game.DrawFrame();
      game.target.getTexture().copyToImage().saveToFile(
          std::getenv("SHOT_FILE") ? std::getenv("SHOT_FILE") : "shot.png");
    }
    out << "beat " << i + 1 << " '" << (i < solution.beats.size() ? solution.beats[i] : "")
        << "' at " << p.x / t << "," << p.y / t << "\n";
  }
  out << game.Out() << game.Err();
}

// Loads a level and plays the beats, then gives the robot time to come to rest: true
// when the level has ended by then.
bool PlaysToEnd(ContentGame& game, const std::string& level, const std::string& beats) {
  Solution solution;
  std::string error;
  EXPECT_TRUE(content::ParseSolution(beats, solution, error)) << error;
  game.State().LoadLevel(level + ".lvl");
  EXPECT_FALSE(game.CurrentLevel().walls.empty()) << level;
  const int ends = game.Count(" done: ");
  for (const std::string& beat : solution.beats) EXPECT_TRUE(game.Play(beat));
  for (int i = 0; i < 25 * 67 && game.Count(" done: ") == ends; ++i) game.Step();
  return game.Count(" done: ") > ends;
}

struct WrongWay {
  const char* level;
  const char* beats;
  const char* seen;  // what the mechanism says when it refuses
};

// What a player can get wrong on each mechanism: the level goes on, and the console
// says why.
TEST(Mechanisms, TheWrongWayLeavesTheLevelOpen) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const WrongWay cases[] = {
      // Straight to the door and the goal behind it, past the side passage to the key.
      {"Keys", "1 .*4 10 . 01", "door gold locked: it needs the gold key\n"},
      // The third switch is never visited; the one at the crossing goes dark again.
      {"Switches", "1 .*11 11", "switch at 6,1 off\n"},
      // A second command before the first shutter shuts it again.
      {"Shutters", "1 . . 1 .*4 10", "shutter at 5,1 shut\n"},
      // Backing up at once meets the guard on its way up.
      {"Guard", "1 .*11 11", "guard took back 1 key\n"},
      {"NightWatch", "1 .*7 10 .*5 11 .*7 01", "key gold back at its place\n"},
      // An extra command after the first pass leaves the shutter shut on the way back.
      {"NightWatch", "1 .*7 10 . . 1 .*9 11 .*7 01", "shutter at 7,1 shut\n"},
  };
  for (const WrongWay& c : cases) {
    SCOPED_TRACE(std::string(c.level) + ": " + c.beats);
    ContentGame game;
    game.Enter();
    ASSERT_TRUE(game.StepToBeat());
    EXPECT_FALSE(PlaysToEnd(game, c.level, c.beats));
    EXPECT_GE(game.Count(c.seen), 1) << game.Out();
    EXPECT_EQ(game.Err(), "");
  }
}

// A level loaded again starts with empty hands: a key carried before does not open the
// door, and a used one is back in its place.
TEST(Mechanisms, ALoadStartsWithEveryKeyInItsPlace) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ContentGame game;
  game.Enter();
  ASSERT_TRUE(game.StepToBeat());
  EXPECT_FALSE(PlaysToEnd(game, "Keys", "1 .*4 10 . 10"));
  ASSERT_EQ(game.Count("key gold taken\n"), 1);
  EXPECT_FALSE(PlaysToEnd(game, "Keys", "1 .*4 10 . 01"));
  EXPECT_EQ(game.Count("door gold open\n"), 0);
  EXPECT_EQ(game.Count("door gold locked: it needs the gold key\n"), 1);
  // Played through, then again: the key is there to be taken once more.
  ASSERT_TRUE(PlaysToEnd(game, "Keys", "1 .*4 10 . 10 .*6 11"));
  ASSERT_TRUE(PlaysToEnd(game, "Keys", "1 .*4 10 . 10 .*6 11"));
  EXPECT_EQ(game.Count("door gold open\n"), 2);
  EXPECT_EQ(game.Err(), "");
}

}  // namespace
