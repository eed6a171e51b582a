// Every level of the game is solvable: its shipped solution, played beat by beat through
// the real game state and the real game scripts, completes every goal and ends the
// level. The whole game is then played in order, the way a player meets it.

#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/Entity.h"
#include "tests/content/ContentGame.h"

namespace {

using content::ContentGame;
using content::Solution;

// Seconds of game time a level may take to end after its last beat: the robot may
// still be driving, and the end sequence takes 2.5 s.
constexpr int kEndSteps = 30 * 67;

std::string Goals(Level& level) {
  return std::to_string(level.CountCompletedGoals()) + " of " + std::to_string(level.CountGoals()) +
         " goals";
}

// Plays the beats and steps on until the level has ended: false with the reason.
testing::AssertionResult PlayToEnd(ContentGame& game, const Solution& solution,
                                   const std::string& endLine) {
  const int endsBefore = game.Count(endLine);
  bool allGoals = false;
  for (std::size_t i = 0; i < solution.beats.size(); ++i) {
    if (!game.Play(solution.beats[i])) return testing::AssertionFailure() << "no beat";
    if (game.State().Ending()) allGoals = true;
  }
  for (int i = 0; i < kEndSteps && game.Count(endLine) == endsBefore; ++i) {
    if (game.State().Ending()) allGoals = true;
    game.Step();
  }
  if (!allGoals)
    return testing::AssertionFailure()
           << "the goals were not all completed: " << Goals(game.CurrentLevel());
  if (game.Count(endLine) == endsBefore)
    return testing::AssertionFailure() << "no \"" << endLine << "\" after the end sequence";
  return testing::AssertionSuccess();
}

TEST(LevelSources, EveryLevelHasAValidSolution) {
  const std::vector<std::string> names = content::LevelNames();
  EXPECT_GE(names.size(), 8u);
  for (const std::string& name : names) {
    Solution solution;
    std::string error;
    EXPECT_TRUE(content::ReadSolution(name, solution, error)) << name << ": " << error;
  }
}

TEST(LevelSources, SolutionFormat) {
  Solution s;
  std::string error;
  ASSERT_TRUE(content::ParseSolution("# comment\n1 . 01 # turn\n.*3 11\n", s, error)) << error;
  EXPECT_EQ(s.beats, (std::vector<std::string>{"1", "", "01", "", "", "", "11"}));
  EXPECT_EQ(s.Commands(), 3);
  // A string of bits that is no command is a NOP beat, which a solution may use.
  EXPECT_TRUE(content::ParseSolution("000", s, error)) << error;
  for (const char* bad : {"1 2", "1 .*", ".*x", "go", ". ."}) {
    EXPECT_FALSE(content::ParseSolution(bad, s, error)) << bad;
  }
}

// Each level on its own, with the beat falling every 65, 67 or 69 fixed steps: the
// steps of the real game's one-second beat vary with the frames around it.
class EachLevel : public testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(EachLevel, ItsSolutionEndsIt) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const std::string name = std::get<0>(GetParam());
  const int stepsPerBeat = std::get<1>(GetParam());
  Solution solution;
  std::string error;
  ASSERT_TRUE(content::ReadSolution(name, solution, error)) << error;

  ContentGame game;
  // A beat falls on the first step at or after a second: ceil(1 s / clock step) steps.
  game.clockStep = Timespan(1000000000 / stepsPerBeat + 20000);
  game.Enter();
  ASSERT_TRUE(game.StepToBeat());
  game.State().LoadLevel(name + ".lvl");
  ASSERT_FALSE(game.CurrentLevel().walls.empty()) << name << ".lvl does not load";
  ASSERT_GT(game.CurrentLevel().CountGoals(), 0);
  // The flow's own end line, whichever level it believes is in play.
  EXPECT_TRUE(PlayToEnd(game, solution, " done: ")) << name;
  EXPECT_EQ(game.Err(), "");
}

std::vector<std::tuple<std::string, int>> Cases() {
  std::vector<std::tuple<std::string, int>> cases;
  for (const std::string& name : content::LevelNames())
    for (int steps : {65, 67, 69}) cases.emplace_back(name, steps);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Content, EachLevel, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<std::tuple<std::string, int>>& paramInfo) {
                           return std::get<0>(paramInfo.param) + "_" +
                                  std::to_string(std::get<1>(paramInfo.param)) + "Steps";
                         });

// The flow's announcement of a level: name, title, board and par.
struct Announced {
  std::string name, title;
  int width = 0, height = 0, par = 0;
  float tile = 0;
};

// Draws two frames (the first places the camera) and checks that the board fills a good
// part of the window between the interface's bands, and that the interface is there.
testing::AssertionResult BoardOnScreen(ContentGame& game) {
  game.DrawFrame();
  game.DrawFrame();
  const sf::Image picture = game.target.getTexture().copyToImage();
  const Level& level = game.CurrentLevel();
  const sf::Vector2u size = picture.getSize();
  unsigned left = size.x, right = 0, top = size.y, bottom = 0;
  for (unsigned y = 0; y < size.y; ++y) {
    for (unsigned x = 0; x < size.x; ++x) {
      const sf::Color c = picture.getPixel(x, y);
      if (c != level.floorColour && c != level.wallColour) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < left) return testing::AssertionFailure() << "no board on screen";
  const unsigned width = right - left + 1, height = bottom - top + 1;
  // The bands: the title and hint above, the legend below, the history on the right.
  if (top < 84 || bottom > 540 || left < 8 || right > 688)
    return testing::AssertionFailure()
           << "the board spans x " << left << ".." << right << ", y " << top << ".." << bottom;
  if (width * height < size.x * size.y / 4 || (width < 600 && height < 400))
    return testing::AssertionFailure() << "the board is only " << width << " x " << height;
  // Text where the title and the legend go.
  auto inked = [&picture](unsigned x0, unsigned y0, unsigned x1, unsigned y1) {
    int n = 0;
    for (unsigned y = y0; y < y1; ++y)
      for (unsigned x = x0; x < x1; ++x) n += picture.getPixel(x, y).r > 150 ? 1 : 0;
    return n;
  };
  if (inked(16, 6, 300, 34) < 100) return testing::AssertionFailure() << "no title";
  if (inked(16, 548, 780, 596) < 200) return testing::AssertionFailure() << "no legend";
  return testing::AssertionSuccess();
}

bool LastAnnouncement(const std::string& out, Announced& a) {
  static const std::regex line(
      R"(level (\S+): (.+) \((\d+) x (\d+) cells of (\d+(?:\.\d+)?), par (\d+)\)\n)");
  bool found = false;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    a = {
        (*it)[1],           (*it)[2], std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[6]),
        std::stof((*it)[5])};
    found = true;
  }
  return found;
}

TEST(Playthrough, EveryLevelInOrderThenTheClosingScreenAndAgain) {
  if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ContentGame game;
  game.Enter();
  ASSERT_TRUE(game.StepToBeat());

  std::set<std::string> played;
  int total = 0;
  int totalPar = 0;
  for (int index = 0; game.Count("all ") == 0; ++index) {
    ASSERT_LT(index, 50) << "the flow never reaches its end";
    Announced level;
    ASSERT_TRUE(LastAnnouncement(game.Out(), level)) << game.Out();
    if (index == 0) {
      EXPECT_EQ(level.name, "Tutorial1");
    }
    SCOPED_TRACE(level.name);
    ASSERT_TRUE(played.insert(level.name).second) << "played twice";

    // The interface's table agrees with the level it loaded and with the solution.
    Level& loaded = game.CurrentLevel();
    ASSERT_FALSE(loaded.walls.empty()) << level.name << " is not loaded";
    EXPECT_EQ(level.width, loaded.width);
    EXPECT_EQ(level.height, loaded.height);
    EXPECT_EQ(level.tile, loaded.tileSize);
    EXPECT_TRUE(BoardOnScreen(game));
    Solution solution;
    std::string error;
    ASSERT_TRUE(content::ReadSolution(level.name, solution, error)) << error;
    EXPECT_EQ(level.par, solution.Commands()) << "par is what the shipped solution uses";

    const std::string done = "level " + level.name + " done: ";
    ASSERT_TRUE(PlayToEnd(game, solution, done));
    const int n = solution.Commands();
    EXPECT_EQ(game.Count(done + std::to_string(n) + (n == 1 ? " command," : " commands,")), 1);
    total += n;
    totalPar += level.par;
  }
  EXPECT_EQ(played.size(), content::LevelNames().size()) << "every level is in the flow";
  EXPECT_EQ(game.Count("all " + std::to_string(played.size()) + " levels done: " +
                       std::to_string(total) + " commands, par " + std::to_string(totalPar) + "\n"),
            1)
      << game.Out();
  // Every command was logged as it came.
  EXPECT_EQ(game.Count("\ncommand "), total);
  EXPECT_EQ(game.Count("\ncommand 1 FULL_FORWARD (1 on Tutorial1)\n"), 1);

  // The closing screen: no level; typing is the flow's. Anything but 1 does nothing.
  EXPECT_TRUE(game.CurrentLevel().walls.empty());
  game.DrawFrame();
  const sf::Image closing = game.target.getTexture().copyToImage();
  int outline = 0;  // the panel's gold frame
  for (unsigned y = 0; y < 600; ++y)
    for (unsigned x = 0; x < 800; ++x) outline += closing.getPixel(x, y) == sf::Color(255, 220, 90);
  EXPECT_GT(outline, 1000);
  const int announced = game.Count("level Tutorial1: ");
  game.Key('0');
  game.Step();
  EXPECT_EQ(game.Count("level Tutorial1: "), announced);
  game.Key('1');
  game.Step();
  EXPECT_EQ(game.Count("level Tutorial1: "), announced + 1);
  EXPECT_FALSE(game.CurrentLevel().walls.empty());
  // Played again from the start: the count starts afresh.
  ASSERT_TRUE(game.StepToBeat());
  ASSERT_TRUE(game.Play("1"));
  EXPECT_EQ(game.Count("command 1 FULL_FORWARD (1 on Tutorial1)\n"), 2);
  EXPECT_EQ(game.Err(), "");
}

}  // namespace
