#include "game/Robot.h"

#include <gtest/gtest.h>

#include <SFML/System/Err.hpp>
#include <cmath>
#include <sstream>

#include "game/Board.h"
#include "game/Goal.h"
#include "game/Level.h"
#include "game/ParticleLayer.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelWriter.h"

namespace {

const Timespan kStep{15000000};

class RobotTest : public ::testing::Test {
 protected:
  // A board of 6 x 6 cells with a wall at (3, 1).
  void Board(float tileSize, const std::function<void(LevelWriter&)>& more = {}) {
    LevelWriter w;
    w.Board(6, 6);
    w.walls[1] = 0b1000;
    w.tileSize = tileSize;
    if (more) more(w);
    ASSERT_TRUE(game.LoadLevel(level, w.Bytes()));
  }
  Robot& robot() { return level.robot; }
  Goal* GoalAt(std::size_t i) { return static_cast<Goal*>(level.Entities().at(i)); }

  GameApp game;
  Level level;
};

TEST_F(RobotTest, OneStepEasesSpeedAndHeadingAQuarterSecondConstant) {
  Board(32.0f);
  robot().setPosition(48.0f, 112.0f);
  robot().targetSpeed = 1.0f;
  robot().Update(kStep);
  EXPECT_FLOAT_EQ(robot().speed, 0.06f);

  Board(32.0f);
  robot().targetHeading = -1.5707964f;
  robot().Update(kStep);
  EXPECT_FLOAT_EQ(robot().heading, -0.094247784f);
  EXPECT_NEAR(robot().getRotation(), 354.6f, 1e-3f);  // -5.4 degrees as stored
}

TEST_F(RobotTest, ItStopsWhereItsLeadingEndMeetsAWall) {
  Board(32.0f);
  // Cell (3, 1) starts at x = 96; the nose is 0.4 of a cell (12.8) ahead of the centre.
  robot().setPosition(82.5f, 48.0f);
  robot().speed = robot().targetSpeed = 1.0f;
  robot().Update(kStep);
  EXPECT_NEAR(robot().getPosition().x, 82.98f, 1e-4f);
  EXPECT_FLOAT_EQ(robot().speed, 1.0f);
  robot().Update(kStep);  // 82.98 + 12.8 + 0.48 reaches the wall: it stops dead
  EXPECT_NEAR(robot().getPosition().x, 82.98f, 1e-4f);
  EXPECT_FLOAT_EQ(robot().speed, 0.0f);
  EXPECT_FLOAT_EQ(robot().targetSpeed, 0.0f);
  robot().Update(kStep);
  EXPECT_NEAR(robot().getPosition().x, 82.98f, 1e-4f);

  // Backing up, the tail leads: a wall behind stops it the same way.
  robot().setPosition(109.5f, 48.0f);
  robot().speed = robot().targetSpeed = -0.5f;
  robot().Update(kStep);
  EXPECT_FLOAT_EQ(robot().speed, 0.0f);
  EXPECT_FLOAT_EQ(robot().getPosition().x, 109.5f);
  // Past the board's far edge everything is blocked.
  robot().setPosition(6 * 32.0f - 12.0f, 16.0f);
  robot().speed = robot().targetSpeed = 1.0f;
  robot().Update(kStep);
  EXPECT_FLOAT_EQ(robot().speed, 0.0f);
  // Driven on from rest it comes to rest with its nose at the wall, in its own cell.
  robot().setPosition(48.0f, 48.0f);
  robot().speed = 0.0f;
  robot().targetSpeed = 1.0f;
  for (int i = 0; i < 400; ++i) robot().Update(kStep);
  EXPECT_GT(robot().getPosition().x + 12.8f, 95.0f);
  EXPECT_LT(robot().getPosition().x + 12.8f, 96.0f);
}

// A solid entity (a shut door) stops the robot as a wall does, until it is no longer solid.
TEST_F(RobotTest, ASolidEntityStopsItLikeAWall) {
  Board(32.0f, [](LevelWriter& w) { w.Goal(4, 2); });
  GoalAt(0)->solid = true;
  robot().setPosition(16.0f, 80.0f);  // (0, 2), heading along +x
  robot().targetSpeed = 1.0f;
  for (int i = 0; i < 600; ++i) robot().Update(kStep);
  EXPECT_FLOAT_EQ(robot().speed, 0.0f);
  EXPECT_GT(robot().getPosition().x + 12.8f, 127.0f);  // nose at the entity's cell, x = 128
  EXPECT_LT(robot().getPosition().x + 12.8f, 128.0f);
  EXPECT_FALSE(GoalAt(0)->IsCompleted());
  GoalAt(0)->solid = false;
  robot().targetSpeed = 1.0f;
  for (int i = 0; i < 200; ++i) robot().Update(kStep);
  EXPECT_TRUE(GoalAt(0)->IsCompleted());
}

TEST_F(RobotTest, EnteringAGoalsCellCompletesItOnceWithOneSound) {
  Board(32.0f, [](LevelWriter& w) { w.Goal(1, 0).Goal(2, 0); });
  robot().setPosition(17.0f, 16.0f);  // in (0, 0), heading along +x toward (1, 0)
  robot().speed = robot().targetSpeed = 1.0f;
  int steps = 0;
  while (robot().getPosition().x < 32.0f && steps++ < 1000) robot().Update(kStep);
  EXPECT_TRUE(GoalAt(0)->IsCompleted());
  EXPECT_FALSE(GoalAt(1)->IsCompleted());  // 32 from the centre of (1, 0): too far
  EXPECT_EQ(robot().sound.getBuffer(), GoalAt(0)->soundBuffer.get());

  robot().sound.resetBuffer();
  robot().Update(kStep);  // still in its cell: nothing more to play
  EXPECT_EQ(robot().sound.getBuffer(), nullptr);
  EXPECT_EQ(level.CountCompletedGoals(), 1);
}

// The level ends while the robot's sound still has the goal's buffer; the buffer goes
// with the goals, and the audio library has nothing to complain about.
TEST_F(RobotTest, ResettingTheLevelLetsGoOfTheGoalsSoundCleanly) {
  Board(32.0f, [](LevelWriter& w) { w.Goal(1, 0); });
  robot().setPosition(17.0f, 16.0f);
  robot().speed = robot().targetSpeed = 1.0f;
  int steps = 0;
  while (!GoalAt(0)->IsCompleted() && steps++ < 1000) robot().Update(kStep);
  ASSERT_NE(robot().sound.getBuffer(), nullptr);
  std::ostringstream errors;
  std::streambuf* saved = sf::err().rdbuf(errors.rdbuf());
  level.Reset();
  sf::err().rdbuf(saved);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(robot().sound.getBuffer(), nullptr);
}

TEST_F(RobotTest, WithTileSize20TheNeighbouringCellsGoalsAreReachedToo) {
  Board(20.0f, [](LevelWriter& w) { w.Goal(2, 0).Goal(1, 1).Goal(2, 1); });
  robot().setPosition(30.0f, 10.0f);  // in (1, 0); goals 20, 20 and 28.3 from its centre
  robot().targetSpeed = 0.01f;
  robot().Update(kStep);
  EXPECT_TRUE(GoalAt(0)->IsCompleted());
  EXPECT_TRUE(GoalAt(1)->IsCompleted());
  EXPECT_FALSE(GoalAt(2)->IsCompleted());
}

TEST_F(RobotTest, ScriptedGoalsAreLeftToThemselves) {
  Board(32.0f);
  Entity* flag = new Entity();
  flag->goal = true;
  flag->radius = 100.0f;
  flag->setPosition(16.0f, 16.0f);
  level.AddEntity(flag);
  flag->Release();
  robot().setPosition(16.0f, 16.0f);
  robot().Update(kStep);
  EXPECT_FALSE(flag->IsCompleted());
}

// It needs a board and the entities placed on it, not a level.
TEST(RobotOnABoard, CompletesOnlyTheGoalsItIsGiven) {
  Board board;
  board.width = board.height = 2;
  board.walls = {0, 0};
  board.tileSize = 32.0f;
  Goal* goal = CreateGoal("Goal");
  goal->setPosition(48.0f, 16.0f);
  const std::vector<Entity*> entities{goal};
  Robot robot;
  robot.board = &board;
  robot.setPosition(48.0f, 16.0f);
  robot.Update(kStep);
  EXPECT_FALSE(goal->IsCompleted());
  robot.entities = &entities;
  robot.Update(kStep);
  EXPECT_TRUE(goal->IsCompleted());
  goal->Release();
}

TEST_F(RobotTest, TrackMarksComeInPairsEveryThirdStepAboveATenthOfFullSpeed) {
  Board(32.0f);
  robot().setPosition(40.0f, 112.0f);
  robot().Update(kStep);
  EXPECT_EQ(robot().trackCounter, 0);  // no layer: no count either

  ParticleLayer tracks;
  robot().tracks = &tracks;
  robot().speed = robot().targetSpeed = 0.09f;
  for (int i = 0; i < 6; ++i) robot().Update(kStep);
  EXPECT_TRUE(tracks.Particles().empty());
  EXPECT_EQ(robot().trackCounter, 6);

  robot().speed = robot().targetSpeed = 1.0f;
  robot().trackCounter = 0;
  robot().Update(kStep);
  ASSERT_EQ(tracks.Particles().size(), 2u);
  const sf::Vector2f p = robot().getPosition();
  EXPECT_NEAR(tracks.Particles()[0].position.x, p.x - 15.0f, 1e-4f);
  EXPECT_NEAR(tracks.Particles()[0].position.y, p.y + 8.0f, 1e-4f);
  EXPECT_NEAR(tracks.Particles()[1].position.y, p.y - 8.0f, 1e-4f);
  EXPECT_EQ(tracks.Particles()[0].velocity, sf::Vector2f(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(tracks.Particles()[0].rotation, 0.0f);
  robot().Update(kStep);
  robot().Update(kStep);
  EXPECT_EQ(tracks.Particles().size(), 2u);
  robot().Update(kStep);
  EXPECT_EQ(tracks.Particles().size(), 4u);
}

}  // namespace
