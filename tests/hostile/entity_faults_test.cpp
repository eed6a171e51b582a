// Every fault of the hostile table, raised in each method that native code calls on a
// scripted entity. The game state must come out of each one with the level playing: the
// entity after the hostile one still runs, the entity keeps its place and its members,
// commands still reach the robot and the hooks, and a good rebuild of the entity's
// script puts it right.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <tuple>

#include "game/Entity.h"
#include "support/StatementClock.h"
#include "tests/game/GameStateFixture.h"
#include "tests/hostile/HostileFaults.h"
#include "tests/hostile/ObjectMembers.h"

namespace {

using hostile::Fault;
using hostile::Member;

enum class Method { Tick, Update, Draw, Serialize, Deserialize };

struct MethodCase {
  const char* name;
  Method method;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

const MethodCase kMethods[] = {
    {"Tick", Method::Tick},           {"Update", Method::Update},           {"Draw", Method::Draw},
    {"Serialize", Method::Serialize}, {"Deserialize", Method::Deserialize},
};

// `faultBody` is the body of Fault(): the hostile statement, or nothing once mended.
std::string EntityScript(const std::string& method, const std::string& faultBody) {
  return std::string(hostile::kFaultSupport) + "const string method = '" + method +
         "';\n"
         "int reached = 0;  // runs of the code after the fault\n"
         "int calmTicks = 0;\n"
         "int calmUpdates = 0;\n"
         "int calmDraws = 0;\n"
         "void Fault() { " +
         faultBody +
         " }\n"
         "void Hit(const string&in where) { if (where == method) { Fault(); reached++; } }\n"
         "class Hostile : ScriptEntity {\n"
         "  int ticks = 0;\n"
         "  int updates = 0;\n"
         "  int draws = 0;\n"
         "  int saves = 0;\n"
         "  int loaded = -1;\n"
         "  void Tick(const Timespan&in) { ticks++; Hit('Tick'); }\n"
         "  void Update(const Timespan&in) { updates++; Hit('Update'); }\n"
         "  void Draw(sf::Renderer@ r) { draws++; Hit('Draw'); }\n"
         "  bool Serialize(array<int8>@ data) { saves++; data[0] = 9; Hit('Serialize');"
         " return true; }\n"
         "  bool Deserialize(const array<int8>@ data) { loaded = data[0]; Hit('Deserialize');"
         " return true; }\n"
         "}\n"
         "class Calm : ScriptEntity {\n"
         "  void Tick(const Timespan&in) { calmTicks++; }\n"
         "  void Update(const Timespan&in) { calmUpdates++; }\n"
         "  void Draw(sf::Renderer@ r) { calmDraws++; }\n"
         "}\n";
}

// Every fault of the table ends by itself (the recursion at the call-stack bound, whose
// statements slow down as the stack grows), so the budget counts statements: a loaded
// machine must not stop a call before it raises, which would also skip its next run.
class EntityFaultTest : public GameStateTest,
                        public ::testing::WithParamInterface<std::tuple<Fault, MethodCase>> {
 protected:
  EntityFaultTest() { CountStatements(game.Scripts().Budget()); }

  int Global(const char* name) {
    AngelScript::asIScriptModule* module =
        game.Engine()->GetModule("tutorial1.lvl/hostile.as", AngelScript::asGM_ONLY_IF_EXISTS);
    const int index = module ? module->GetGlobalVarIndexByName(name) : -1;
    if (index < 0) {
      ADD_FAILURE() << "no global " << name;
      return -1000;
    }
    return *static_cast<int*>(module->GetAddressOfGlobalVar(index));
  }
  Entity* Hostile() {
    const auto& entities = state->CurrentLevel().Entities();
    return entities.empty() ? nullptr : entities[0];
  }
  int HostileMember(const std::string& name) { return Member(Hostile()->ScriptObject(), name); }

  // Runs the method under test once, as the game does where it calls it.
  void Exercise(Method method) {
    std::array<char, 32> bytes{};
    switch (method) {
      case Method::Tick:
        state->Tick(kStep);
        break;
      case Method::Update:
        state->Update(kStep);
        break;
      case Method::Draw:
        state->Draw(&target);
        break;
      case Method::Serialize:
        lastResult = Hostile()->Serialize(buffer.data(), buffer.size());
        break;
      case Method::Deserialize:
        bytes[0] = 5;
        lastResult = Hostile()->Deserialize(bytes.data(), bytes.size());
        break;
    }
  }

  std::array<char, 32> buffer{};
  bool lastResult = true;
};

TEST_P(EntityFaultTest, TheLevelPlaysOnAndAGoodRebuildMendsTheEntity) {
  const Fault& fault = std::get<0>(GetParam());
  const MethodCase& method = std::get<1>(GetParam());
  const std::string hostileText = EntityScript(method.name, fault.statement);
  LevelWriter w = Board();
  w.Scripted(1, 1, "Hostile.as", "Hostile", std::string(1, '\x07'));
  w.Scripted(2, 2, "Hostile.as", "Calm");
  w.Goal(5, 5);  // not reached: the level stays
  w.File("Hostile.as", hostileText);
  WriteLevel("Tutorial1.lvl", w);
  game.directory.Write("Game/listener.as", kListenerScript);
  Enter();

  ASSERT_EQ(state->CurrentLevel().Entities().size(), 3u);
  ASSERT_EQ(Hostile()->TypeName(), "Hostile");
  // The level's load ran Deserialize with the record's data.
  EXPECT_EQ(HostileMember("loaded"), 7);
  const sf::Vector2f place = Hostile()->getPosition();
  EXPECT_EQ(place, sf::Vector2f(48, 48));

  buffer.fill('\x55');
  Exercise(method.method);
  Exercise(method.method);
  EXPECT_EQ(Global("reached"), 0) << "the code after the fault ran";
  // The table's fault, raised at its place: no other one (a stop by the budget) took it over.
  EXPECT_NE(game.Err().find("): " + std::string(fault.exception) + "\n"), std::string::npos)
      << game.Err();
  EXPECT_EQ(game.Err().find(" and was stopped"), std::string::npos) << game.Err();
  switch (method.method) {
    case Method::Tick:
      EXPECT_EQ(HostileMember("ticks"), 2);
      EXPECT_EQ(Global("calmTicks"), 2);
      break;
    case Method::Update:
      EXPECT_EQ(HostileMember("updates"), 2);
      EXPECT_EQ(Global("calmUpdates"), 2);
      break;
    case Method::Draw:
      EXPECT_EQ(HostileMember("draws"), 2);
      EXPECT_EQ(Global("calmDraws"), 2);
      break;
    case Method::Serialize:
      EXPECT_EQ(HostileMember("saves"), 2);
      EXPECT_FALSE(lastResult) << "a method that raised reads as false";
      // What the script wrote before it raised is copied out; the rest stays.
      EXPECT_EQ(buffer[0], 9);
      EXPECT_EQ(buffer[1], 0);
      break;
    case Method::Deserialize:
      EXPECT_EQ(HostileMember("loaded"), 5);
      EXPECT_FALSE(lastResult);
      break;
  }

  // The level plays on: the entities are all there, the hostile one where it was, and a
  // command reaches the robot, the history and the hooks.
  game.capture.Clear();
  state->Tick(kStep);
  Type("1");
  Beat();
  EXPECT_EQ(Inspect().History().front(), "FULL_FORWARD");
  EXPECT_NE(game.Out().find("command 1 FULL_FORWARD\n"), std::string::npos) << game.Out();
  EXPECT_GT(state->CurrentLevel().robot.targetSpeed, 0.0f);
  state->Update(kStep);
  state->Draw(&target);
  ASSERT_EQ(state->CurrentLevel().Entities().size(), 3u);
  EXPECT_EQ(Hostile()->getPosition(), place);
  EXPECT_FALSE(state->Ending());

  // A good rebuild of the script relinks the entity, which keeps its members and now
  // runs to the end of the method.
  const int ticks = HostileMember("ticks");
  AngelScript::asIScriptObject* before = Hostile()->ScriptObject();
  ASSERT_TRUE(game.LoadScript("Tutorial1.lvl/Hostile.as", EntityScript(method.name, "")))
      << game.Err();
  EXPECT_NE(Hostile()->ScriptObject(), before);
  EXPECT_EQ(HostileMember("ticks"), ticks);
  Exercise(method.method);
  EXPECT_EQ(Global("reached"), 1);
  if (method.method == Method::Serialize || method.method == Method::Deserialize) {
    EXPECT_TRUE(lastResult);
  }
  EXPECT_EQ(Hostile()->getPosition(), place);
}

INSTANTIATE_TEST_SUITE_P(Hostile, EntityFaultTest,
                         ::testing::Combine(::testing::ValuesIn(hostile::kFaults),
                                            ::testing::ValuesIn(kMethods)),
                         [](const auto& paramInfo) {
                           return std::string(std::get<0>(paramInfo.param).name) + "_In" +
                                  std::get<1>(paramInfo.param).name;
                         });

}  // namespace
