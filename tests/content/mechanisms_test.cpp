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
    out << "beat " << i + 1 << " '" << (i < solution.beats.size() ? solution.beats[i] : "")
        << "' at " << p.x / t << "," << p.y / t << "\n";
  }
  out << game.Out() << game.Err();
}

}  // namespace
