// The game's own state as scripts read it (Robot, Board, Level), in play, while a level
// loads and after it has ended; and entities told when the robot comes into their reach.
#include <gtest/gtest.h>

#include <SFML/System/Vector2.hpp>
#include <cmath>
#include <filesystem>
#include <string>

#include "game/Entity.h"
#include "tests/game/GameStateFixture.h"

using namespace AngelScript;

namespace {

template <typename T>
T Global(asIScriptModule* module, const char* name) {
  const int index = module->GetGlobalVarIndexByName(name);
  EXPECT_GE(index, 0) << name;
  return index >= 0 ? *static_cast<T*>(module->GetAddressOfGlobalVar(index)) : T();
}

// Copies every query into globals, which the test compares with the game's own values.
constexpr const char* kProbe = R"(
  sf::Vec2 position;
  float heading, speed, tile;
  int cellX, cellY, width, height;
  void Read() {
    position = Robot::Position();
    heading = Robot::Heading();
    speed = Robot::Speed();
    cellX = Robot::CellX();
    cellY = Robot::CellY();
    width = Board::Width();
    height = Board::Height();
    tile = Board::TileSize();
  }
  void Walls() {
    println("walls " + Board::IsWall(3, 2) + " " + Board::IsWall(2, 3) + " " +
            Board::IsWall(-1, 0) + " " + Board::IsWall(0, -1) + " " + Board::IsWall(12, 0) + " " +
            Board::IsWall(0, 10));
  }
  void Files() {
    println("file " + Level::File() + " " + Level::CanLoad("Tutorial1.lvl") + " " +
            Level::CanLoad("Other.lvl") + " " + Level::CanLoad("missing.lvl") + " " +
            Level::CanLoad("junk.lvl") + " " + Level::CanLoad("folder.lvl") + " " +
            Level::CanLoad(""));
  }
)";

class GameStateApiTest : public GameStateTest {
 protected:
  // 12 x 10 cells of 32, a wall at (3, 2), the robot on (1, 5) facing east, a goal far off.
  static LevelWriter Level() {
    LevelWriter w;
    w.Board(10, 12);
    w.walls[2] |= 1u << 3;
    w.startX = 1;
    w.startY = 5;
    w.Goal(11, 0);
    return w;
  }
  asIScriptModule* Probe() {
    if (!game.LoadScript("probe.as", kProbe)) ADD_FAILURE() << game.Err();
    return game.Engine()->GetModule("probe.as");
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(kStep);
      state->Tick(kStep);
    }
  }
};

TEST_F(GameStateApiTest, ScriptsReadTheRobotAndTheBoardInPlay) {
  LevelWriter w = Level();
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  asIScriptModule* probe = Probe();
  ASSERT_TRUE(RunFunction(probe, "void Read()"));
  EXPECT_EQ(Global<sf::Vector2f>(probe, "position"), sf::Vector2f(48, 176));
  EXPECT_FLOAT_EQ(Global<float>(probe, "heading"), 0.0f);
  EXPECT_FLOAT_EQ(Global<float>(probe, "speed"), 0.0f);
  EXPECT_EQ(Global<int>(probe, "cellX"), 1);
  EXPECT_EQ(Global<int>(probe, "cellY"), 5);
  EXPECT_EQ(Global<int>(probe, "width"), 12);
  EXPECT_EQ(Global<int>(probe, "height"), 10);
  EXPECT_FLOAT_EQ(Global<float>(probe, "tile"), 32.0f);
  game.capture.Clear();
  ASSERT_TRUE(RunFunction(probe, "void Walls()"));
  EXPECT_EQ(game.Out(), "walls true false false false false false\n");

  // Driving forward, then turning left (toward -y): the values follow the robot as it eases.
  state->Tick(kStep);
  Type("1");
  Beat();
  Steps(120);
  Type("01");
  Beat();
  Steps(10);
  ASSERT_TRUE(RunFunction(probe, "void Read()"));
  const Robot& robot = state->CurrentLevel().robot;
  EXPECT_EQ(Global<sf::Vector2f>(probe, "position"), robot.getPosition());
  EXPECT_GT(robot.getPosition().x, 80.0f);
  EXPECT_FLOAT_EQ(Global<float>(probe, "speed"), robot.speed);
  EXPECT_GT(robot.speed, 0.5f);
  // Turning left from 0 goes below zero; scripts get it in [0, 360).
  ASSERT_LT(robot.heading, 0.0f);
  EXPECT_NEAR(Global<float>(probe, "heading"), 360.0f + robot.heading * 57.29578f, 1e-3f);
  EXPECT_EQ(Global<int>(probe, "cellX"), static_cast<int>(robot.getPosition().x / 32));
  EXPECT_EQ(Global<int>(probe, "cellY"), 5);
}

// Level::File while the level's own script loads and in play; CanLoad reads and decodes
// the file but loads nothing (Other.lvl's script does not run, Tutorial1 stays).
TEST_F(GameStateApiTest, LevelNamesItsFileAndCanLoadLoadsNothing) {
  LevelWriter w = Level();
  w.levelScript = "intro.as";
  w.File("intro.as",
         R"(void OnLoad() { println("loading " + Level::File() + " " + Board::Width()); })");
  WriteLevel("Tutorial1.lvl", w);
  LevelWriter other = Level();
  other.levelScript = "other.as";
  other.File("other.as", R"(void OnLoad() { println("other ran"); })");
  WriteLevel("Other.lvl", other);
  game.directory.Write("junk.lvl", "not a level at all");
  std::filesystem::create_directory(game.directory.path / "folder.lvl");
  Enter();
  EXPECT_EQ(Count(game.Out(), "loading Tutorial1.lvl 12\n"), 1u) << game.Out();
  asIScriptModule* probe = Probe();
  game.capture.Clear();
  ASSERT_TRUE(RunFunction(probe, "void Files()"));
  EXPECT_EQ(game.Out(), "file Tutorial1.lvl true true false false false false\n");
  EXPECT_EQ(state->LevelPath(), "Tutorial1.lvl");
  EXPECT_EQ(game.Err(), "") << "CanLoad reports nothing";
  // A load that fails keeps the name of the level that stays.
  state->LoadLevel("junk.lvl");
  game.capture.Clear();
  ASSERT_TRUE(RunFunction(probe, "void Files()"));
  EXPECT_EQ(game.Out(), "file Tutorial1.lvl true true false false false false\n");
}

// Once the level has ended there is no current level: zeros and an empty name, while
// CanLoad still answers for the next level to load.
TEST_F(GameStateApiTest, AfterTheLevelEndsTheQueriesAreEmpty) {
  game.directory.Write("Game/end.as", R"(
    class End {
      void Bind() { Hooks::Add("OnLevelEnd", "Ended"); }
      void Ended() {
        sf::Vec2 p = Robot::Position();
        println("ended " + p.X + "," + p.Y + " " + Robot::CellX() + " " + Robot::Speed() + " " +
                Board::Width() + " " + Board::TileSize() + " " + Board::IsWall(3, 2) + " '" +
                Level::File() + "' " + Level::CanLoad("Tutorial1.lvl"));
      }
    }
    End end;
    void OnLoad() { end.Bind(); }
  )");
  LevelWriter w = Level();
  w.records.clear();  // no goals: the level ends on its first step
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  state->Tick(kStep);
  ASSERT_TRUE(state->Ending());
  state->Update(Timespan(2500000000));
  state->Tick(kStep);
  EXPECT_EQ(Count(game.Out(), "ended 0,0 0 0 0 0 false '' true\n"), 1u) << game.Out();
}

// OnRobotEnter: once per entry, whatever the robot does in between; a fault in one is
// reported like any script fault and the game, and the other entities, go on.
TEST_F(GameStateApiTest, EntitiesHearTheRobotEnterOncePerEntry) {
  LevelWriter w = Level();
  w.Scripted(5, 5, "Trap.as", "Broken").Scripted(5, 5, "Trap.as", "Trap");
  w.File("Trap.as", R"(
    class Trap : ScriptEntity {
      int entries;
      void Tick(const Timespan&in) {}
      void OnRobotEnter() { entries++; println("enter " + entries); }
    }
    class Broken : ScriptEntity {
      void Tick(const Timespan&in) {}
      void OnRobotEnter() { array<int> none; none[1] = 0; }
    }
  )");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  Robot& robot = state->CurrentLevel().robot;
  const sf::Vector2f trap = state->CurrentLevel().CellCentre(5, 5);
  const struct {
    sf::Vector2f at;
    int entries;  // printed so far
  } path[] = {
      {sf::Vector2f(48, 176), 0},         // the start, out of reach
      {trap, 1},                          // in
      {trap + sf::Vector2f(10, -10), 1},  // still on its cell
      {trap + sf::Vector2f(32, 0), 1},    // the next cell: out (radius 1)
      {trap, 2},                          // in again
      {trap, 2},
  };
  for (const auto& step : path) {
    robot.setPosition(step.at);
    state->Tick(kStep);
    EXPECT_EQ(Count(game.Out(), "enter "), static_cast<std::size_t>(step.entries))
        << step.at.x << "," << step.at.y;
  }
  EXPECT_EQ(Count(game.Out(), "enter 2\n"), 1u);
  EXPECT_EQ(Count(game.Err(), "Index out of bounds"), 1u) << game.Err();
  EXPECT_NE(game.Err().find("void Broken::OnRobotEnter()"), std::string::npos) << game.Err();
}

// A scripted trap that is the level's goal, driven into through the game: typed
// commands drive the robot onto it, it springs once and the level ends.
TEST_F(GameStateApiTest, ARobotDrivenIntoAScriptedTrapEndsTheLevel) {
  LevelWriter w = Level();
  w.records.clear();
  w.Scripted(4, 5, "Trap.as", "Trap");
  w.File("Trap.as", R"(
    class Trap : ScriptEntity {
      Trap() { Goal = true; }
      void Tick(const Timespan&in) {}
      void OnRobotEnter() {
        println("sprung at " + Robot::CellX() + "," + Robot::CellY());
        Completed = true;
      }
    }
  )");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  state->Tick(kStep);
  EXPECT_FALSE(state->Ending());
  Type("1");
  Beat();
  for (int i = 0; i < 600 && !state->Ending(); ++i) Steps(1);
  EXPECT_TRUE(state->Ending());
  EXPECT_EQ(Count(game.Out(), "sprung at 4,5\n"), 1u) << game.Out();
  Steps(20);
  EXPECT_EQ(Count(game.Out(), "sprung"), 1u);
}

}  // namespace
