// The levels' own scripted entities, in their levels: the lock of "The lock" and the
// dancers of "Open floor".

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

// How far angle a is from b, in degrees between -180 and 180.
float Turn(float a, float b) { return std::remainder(a - b, 360.0f); }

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

TEST_F(LevelEntities, DancersTurnWithTheCommandsUntilTheirLevelEnds) {
  Load("OpenFloor.lvl");
  const std::vector<Entity*> dancers = OfType(game->CurrentLevel(), "Dancer");
  ASSERT_EQ(dancers.size(), 3u);
  for (Entity* dancer : dancers) EXPECT_FALSE(dancer->IsGoal());
  // The middle one hops; a left turn turns it a quarter turn, eased in over a beat.
  Entity& hopper = *dancers[1];
  EXPECT_FLOAT_EQ(hopper.getRotation(), 0.0f);
  Play({"01", ""});
  EXPECT_NEAR(Turn(hopper.getRotation(), 270.0f), 0.0f, 3.0f);
  Play({"10", ""});
  EXPECT_NEAR(Turn(hopper.getRotation(), 0.0f), 0.0f, 3.0f);

  // Played to its end, the level goes and the dancers let go of their hooks with it:
  // nothing holds their script objects any more.
  content::Solution solution;
  std::string error;
  ASSERT_TRUE(content::ReadSolution("OpenFloor", solution, error)) << error;
  game->State().LoadLevel("OpenFloor.lvl");
  ASSERT_TRUE(game->StepToBeat());
  std::vector<AngelScript::asILockableSharedBool*> gone;
  for (Entity* dancer : OfType(game->CurrentLevel(), "Dancer")) {
    ASSERT_TRUE(dancer->IsAlive());
    gone.push_back(dancer->ScriptObject()->GetWeakRefFlag());
    gone.back()->AddRef();
  }
  ASSERT_EQ(gone.size(), 3u);
  Play(solution.beats);
  for (int i = 0; i < 20 * 67 && game->Count(" done: ") == 0; ++i) game->Step();
  ASSERT_EQ(game->Count(" done: "), 1);
  Play({"01", "0"});
  for (AngelScript::asILockableSharedBool* flag : gone) {
    EXPECT_TRUE(flag->Get()) << "a dancer outlived its level";
    flag->Release();
  }
  EXPECT_EQ(game->Err(), "");
}

}  // namespace
