// A scripted entity whose method never ends. The game stops the method once it has run
// past the host's time budget and skips it from then on, so that a method called on
// every step cannot stall every step; the level plays on, the other entities run, and a
// good rebuild of the script makes the method run again.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "game/Entity.h"
#include "tests/game/GameStateFixture.h"
#include "tests/hostile/ObjectMembers.h"

namespace {

using namespace std::chrono_literals;

struct LoopCase {
  const char* name;
  const char* method;  // where the loop goes: a method of class Hostile
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

const LoopCase kLoops[] = {{"Tick", "Tick"}, {"Update", "Update"}, {"Draw", "Draw"}};

std::string EntityScript(const std::string& method, bool endless) {
  const std::string loop = endless ? "int n = 0; while (true) { n++; }" : "";
  const auto body = [&](const char* name) { return name == method ? loop : std::string(); };
  return "class Hostile : ScriptEntity {\n"
         "  int ticks = 0;\n"
         "  int updates = 0;\n"
         "  int draws = 0;\n"
         "  void Tick(const Timespan&in) { ticks++; " +
         body("Tick") +
         " }\n"
         "  void Update(const Timespan&in) { updates++; " +
         body("Update") +
         " }\n"
         "  void Draw(sf::Renderer@ r) { draws++; " +
         body("Draw") +
         " }\n"
         "}\n"
         "class Calm : ScriptEntity {\n"
         "  int ticks = 0;\n"
         "  void Tick(const Timespan&in) { ticks++; }\n"
         "}\n";
}

class EntityLoopTest : public GameStateTest, public ::testing::WithParamInterface<LoopCase> {
 protected:
  Entity* At(std::size_t index) { return state->CurrentLevel().Entities()[index]; }
  int Member(std::size_t index, const std::string& name) {
    return hostile::Member(At(index)->ScriptObject(), name);
  }
  void RunMethodOnce(const std::string& method) {
    if (method == "Tick") state->Tick(kStep);
    if (method == "Update") state->Update(kStep);
    if (method == "Draw") state->Draw(&target);
  }
  std::string Counter(const std::string& method) {
    return method == "Tick" ? "ticks" : method == "Update" ? "updates" : "draws";
  }
};

TEST_P(EntityLoopTest, IsStoppedSkippedAndRunsAgainAfterARebuild) {
  const std::string method = GetParam().method;
  game.Scripts().Budget().SetBudget(20ms);
  LevelWriter w = Board();
  w.Scripted(1, 1, "Hostile.as", "Hostile");
  w.Scripted(2, 2, "Hostile.as", "Calm");
  w.Goal(5, 5);
  w.File("Hostile.as", EntityScript(method, true));
  WriteLevel("Tutorial1.lvl", w);
  game.directory.Write("Game/listener.as", kListenerScript);
  Enter();
  ASSERT_EQ(state->CurrentLevel().Entities().size(), 3u);
  game.capture.Clear();

  RunMethodOnce(method);
  RunMethodOnce(method);
  EXPECT_EQ(Member(0, Counter(method)), 1) << "the stopped method ran again";
  const std::string err = game.Err();
  EXPECT_NE(err.find("'void Hostile::" + method), std::string::npos) << err;
  EXPECT_NE(err.find("and was stopped"), std::string::npos) << err;

  // The level plays on: the calm entity ticks and a command reaches the robot.
  const int calmTicks = Member(1, "ticks");
  state->Tick(kStep);
  EXPECT_EQ(Member(1, "ticks"), calmTicks + 1);
  Type("1");
  Beat();
  EXPECT_EQ(Inspect().History().front(), "FULL_FORWARD");
  EXPECT_FALSE(state->Ending());

  ASSERT_TRUE(game.LoadScript("Tutorial1.lvl/Hostile.as", EntityScript(method, false)))
      << game.Err();
  const int runs = Member(0, Counter(method));
  EXPECT_EQ(runs, 1) << "the rebuild kept the members";
  RunMethodOnce(method);
  EXPECT_EQ(Member(0, Counter(method)), 2);
}

INSTANTIATE_TEST_SUITE_P(Hostile, EntityLoopTest, ::testing::ValuesIn(kLoops),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A constructor that never ends: the level loads without that entity.
TEST_F(GameStateTest, AnEntityWhoseConstructorNeverEndsIsLeftOut) {
  game.Scripts().Budget().SetBudget(20ms);
  LevelWriter w = Board();
  w.Scripted(1, 1, "Hostile.as", "Hostile");
  w.Scripted(2, 2, "Hostile.as", "Calm");
  w.Goal(5, 5);
  w.File("Hostile.as",
         "class Hostile : ScriptEntity { Hostile() { while (true) {} } }\n"
         "class Calm : ScriptEntity {}\n");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  const auto& entities = state->CurrentLevel().Entities();
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0]->TypeName(), "Calm");
  EXPECT_NE(game.Err().find("and was stopped"), std::string::npos) << game.Err();
  state->Tick(kStep);
  EXPECT_FALSE(state->Ending());
}

}  // namespace
