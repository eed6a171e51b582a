// The levels' own scripted entities, in their levels: the lock and the door of
// "The lock".

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/Entity.h"
#include "tests/content/ContentGame.h"

namespace {

using content::ContentGame;

std::vector<Entity*> OfType(Level& level, const std::string& type) {
  std::vector<Entity*> found;
  for (Entity* entity : level.Entities())
    if (entity->TypeName() == type) found.push_back(entity);
  return found;
}

class LevelEntities : public testing::Test {
 protected:
  void SetUp() override {
    if (!ContentGame::HasDisplay()) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    game = std::make_unique<ContentGame>();
    game->Enter();
    ASSERT_TRUE(game->StepToBeat());
  }
  void Load(const std::string& name) {
    game->State().LoadLevel(name);
    ASSERT_FALSE(game->CurrentLevel().walls.empty()) << name;
    ASSERT_TRUE(game->StepToBeat());  // the entities' first ticks
  }
  void Play(const std::vector<std::string>& beats) {
    for (const std::string& beat : beats) ASSERT_TRUE(game->Play(beat)) << beat;
  }

  std::unique_ptr<ContentGame> game;
};

TEST_F(LevelEntities, TheLockOpensOnItsCodeInARowAndAWrongCommandStartsItAgain) {
  Load("TheLock.lvl");
  const std::vector<Entity*> locks = OfType(game->CurrentLevel(), "Lock");
  ASSERT_EQ(locks.size(), 1u);
  Entity& lock = *locks[0];
  EXPECT_TRUE(lock.IsGoal());
  EXPECT_EQ(game->CurrentLevel().CountGoals(), 2);

  // The code is "10 01 01 10": two right, then a wrong one.
  Play({"10", "01", "1"});
  EXPECT_EQ(game->Count("lock 1 of 4\n"), 1);
  EXPECT_EQ(game->Count("lock 2 of 4\n"), 1);
  EXPECT_EQ(game->Count("lock 0 of 4\n"), 1);
  EXPECT_FALSE(lock.IsCompleted());
  // A wrong command that begins the code counts as its first.
  Play({"0", "10", "01", "10"});
  EXPECT_EQ(game->Count("lock 1 of 4\n"), 3);
  EXPECT_FALSE(lock.IsCompleted());

  Play({"10", "01", "01", "10"});
  EXPECT_EQ(game->Count("lock 4 of 4\n"), 1);
  EXPECT_EQ(game->Count("lock open\n"), 1);
  EXPECT_TRUE(lock.IsCompleted());
  EXPECT_EQ(game->CurrentLevel().CountCompletedGoals(), 1);
  // Open, it no longer listens.
  const int lines = game->Count("lock ");
  Play({"10", "01"});
  EXPECT_EQ(game->Count("lock "), lines);
  EXPECT_EQ(game->Err(), "");
}

// A silent beat in the middle of the code breaks the row, as the hint says.
TEST_F(LevelEntities, TheLockStartsAgainAfterABeatWithoutACommand) {
  Load("TheLock.lvl");
  Play({"10", "01", ""});
  EXPECT_EQ(game->Count("lock 2 of 4\n"), 1);
  Play({""});
  EXPECT_EQ(game->Count("lock 0 of 4\n"), 1);
  Play({"01", "10"});
  EXPECT_EQ(game->Count("lock 2 of 4\n"), 1);  // 01 is no start: still 0, then 1
  EXPECT_EQ(game->Count("lock open\n"), 0);
}

// The door stands in the passage to the goal: solid and barred while the lock is shut,
// so the robot stops at it; open once the code is in, and the robot drives through.
TEST_F(LevelEntities, TheDoorHoldsTheRobotUntilTheLockOpens) {
  Load("TheLock.lvl");
  const std::vector<Entity*> doors = OfType(game->CurrentLevel(), "Door");
  ASSERT_EQ(doors.size(), 1u);
  Entity& door = *doors[0];
  EXPECT_TRUE(door.solid);
  const float tile = game->CurrentLevel().tileSize;
  // From the start (2, 3) east to the passage's column, right, down to the door.
  Play({"1", "", "", "", "", "", "", "0", "10", "1", "", "", ""});
  const Robot& robot = game->CurrentLevel().robot;
  EXPECT_NEAR(robot.getPosition().x, door.getPosition().x, tile * 0.3f);
  EXPECT_LT(robot.getPosition().y, door.getPosition().y - tile * 0.5f) << "drove into the door";
  EXPECT_FALSE(game->State().Ending());
  // The code, typed where it stands: turns in place, back to facing south.
  Play({"10", "01", "01", "10", "1", "", "", ""});
  EXPECT_FALSE(door.solid);
  EXPECT_TRUE(game->State().Ending()) << "the goal behind the door was not reached";
  EXPECT_EQ(game->Err(), "");
}

}  // namespace
