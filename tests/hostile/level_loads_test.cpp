// LoadLevel aimed at the game state: files that are no level at all, levels whose
// scripts and records are hostile, and the game state left with bound scripts on its
// level. The game state must come out of each with a level that plays (the old one
// where the load failed), and a later good load must work.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/ScriptSetup.h"
#include "game/Entity.h"
#include "game/UserData.h"
#include "tests/hostile/LevelLoadFixture.h"

namespace {

using hostile::kCounter;
using hostile::LevelLoadTest;

// --- Files that are no level --------------------------------------------------------

struct BadFile {
  const char* name;
  std::vector<char> (*bytes)();  // null: nothing is written under the name
  bool directory = false;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

std::vector<char> Text(const std::string& text) {
  return std::vector<char>(text.begin(), text.end());
}

std::vector<char> Noise(unsigned char first, std::uint32_t seed) {
  std::vector<char> bytes(4096);
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  bytes[0] = static_cast<char>(first);
  return bytes;
}

// The level's own rejection table covers the format's fields one by one; these are the
// files a player or a script could name instead of a level.
const BadFile kBadFiles[] = {
    {"Missing", nullptr},
    {"Directory", nullptr, true},
    {"AScriptText", [] { return Text(kListenerScript); }},
    {"Noise", [] { return Noise(0x4d, 1); }},
    {"NoiseAfterTheVersion", [] { return Noise(4, 2); }},
    {"EveryBitSet",
     [] {
       std::vector<char> bytes(4096, '\xff');
       bytes[0] = 4;
       return bytes;
     }},
    {"EmbeddedFileCutShort",
     [] {
       LevelWriter w;
       w.Board(4, 4).File("a.as", "void OnLoad() { LoadLevel('Second.lvl'); }");
       w.files[0].length = 60000;
       return w.Bytes();
     }},
};

class BadFileTest : public LevelLoadTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadFileTest, TheLevelInPlayStaysAndPlaysOn) {
  const BadFile& bad = GetParam();
  WriteLevels();
  if (bad.directory) std::filesystem::create_directories(game.directory.path / "Bad.lvl");
  if (bad.bytes) game.directory.Write("Bad.lvl", bad.bytes());
  Enter();
  Play(3);
  const int ticks = CounterTicks();
  ASSERT_EQ(ticks, 3);
  const std::vector<Entity*> entities = state->CurrentLevel().Entities();
  const sf::Vector2f robot = state->CurrentLevel().robot.getPosition();
  Type("0");

  state->LoadLevel("Bad.lvl");
  EXPECT_EQ(state->CurrentLevel().width, 10);
  EXPECT_EQ(state->CurrentLevel().Entities(), entities);
  EXPECT_EQ(state->CurrentLevel().robot.getPosition(), robot);
  EXPECT_EQ(Inspect().Input(), "0");
  EXPECT_EQ(CounterTicks(), ticks);
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("a.as"));

  Play(1);
  EXPECT_EQ(CounterTicks(), ticks + 1);
  // What was typed before the load is still there and makes a command with what follows.
  game.capture.Clear();
  Type("1");
  Beat();
  EXPECT_EQ(Inspect().History().front(), "TURN_LEFT");
  EXPECT_NE(game.Out().find("command 01 TURN_LEFT\n"), std::string::npos) << game.Out();

  state->LoadLevel("Second.lvl");
  EXPECT_EQ(state->CurrentLevel().width, 3);
  ExpectCommandsWork();
}

INSTANTIATE_TEST_SUITE_P(Hostile, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Every file cut short of its end, down to nothing: none loads, none disturbs the level.
TEST_F(LevelLoadTest, HostileEveryPrefixOfALevelIsRefused) {
  WriteLevels();
  LevelWriter whole = Board().Board(3, 3).Goal(0, 0);
  whole.Scripted(1, 1, "Counter.as", "Counter").File("Counter.as", kCounter);
  whole.levelScript = "Counter.as";
  const std::vector<char> bytes = whole.Bytes();
  Enter();
  const std::vector<Entity*> entities = state->CurrentLevel().Entities();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    game.directory.Write("Cut.lvl", std::vector<char>(bytes.begin(), bytes.begin() + size));
    state->LoadLevel("Cut.lvl");
    ASSERT_EQ(state->CurrentLevel().width, 10) << size << " of " << bytes.size() << " bytes";
  }
  EXPECT_EQ(state->CurrentLevel().Entities(), entities);
  game.directory.Write("Cut.lvl", bytes);
  state->LoadLevel("Cut.lvl");
  EXPECT_EQ(state->CurrentLevel().width, 3);
  ExpectCommandsWork();
}

// --- Levels whose scripts are hostile -----------------------------------------------

struct HostileLevel {
  const char* name;
  const char* module;       // embedded "Thing.as"; a record of its class "Thing" at (2, 2)
  const char* levelScript;  // embedded "Level.as", the level script, or nothing
  int entities;             // on the level once it has loaded; -1: any number
  int loads = 1;            // times it is loaded in a row: from the second on, scripts rebuild
};

void PrintTo(const HostileLevel& c, std::ostream* os) { *os << c.name; }

const HostileLevel kHostileLevels[] = {
    {"ConstructorRaises",
     "class Thing : ScriptEntity { Thing() { Victim@ v; v.n = 1; } }\n"
     "class Victim { int n; }",
     "", 1},
    // Every level of the recursion is an entity of the level until the stack runs out.
    {"ConstructorRecursesWithoutEnd", "class Thing : ScriptEntity { Thing() { Thing t; } }", "",
     -1},
    {"ModuleDoesNotBuild", "class Thing : ScriptEntity { void Tick(const Timespan&in) { oops } }",
     "", 1},
    {"LevelScriptDoesNotBuild", "class Thing : ScriptEntity {}", "void OnLoad() { nope(; }", 2},
    {"LevelScriptOnLoadRecursesWithoutEnd", "class Thing : ScriptEntity {}",
     "int Down(int n) { return Down(n + 1) + 1; }\nvoid OnLoad() { Down(0); }", 2},
    // What the function made before it raised stays on the level.
    {"LevelScriptOnLoadMakesAnEntityThenRaises", "class Thing : ScriptEntity {}",
     "class Made : ScriptEntity {}\n"
     "void OnLoad() { Made m; array<int> a; a[1] = 0; }",
     3},
    {"OnReloadOfTheEmbeddedScriptRaises",
     "class Thing : ScriptEntity {}\nvoid OnReload() { int z = 0; z = 1 / z; }", "", 2, 2},
    // Each step adds an entity: the walk over them takes those of its start only.
    {"EveryTickMakesAnotherEntity",
     "class Thing : ScriptEntity { void Tick(const Timespan&in) { Thing t; } }", "", -1},
};

class HostileLevelTest : public LevelLoadTest,
                         public ::testing::WithParamInterface<HostileLevel> {};

TEST_P(HostileLevelTest, TheLevelLoadsWithWhatSurvivedAndPlays) {
  const HostileLevel& c = GetParam();
  WriteLevels();
  LevelWriter w = Board().Board(6, 6).Goal(0, 0);
  w.startX = w.startY = 3;
  w.Scripted(2, 2, "Thing.as", "Thing").File("Thing.as", c.module);
  if (c.levelScript[0] != '\0') {
    w.levelScript = "Level.as";
    w.File("Level.as", c.levelScript);
  }
  WriteLevel("Hostile.lvl", w);
  Enter();

  for (int i = 0; i < c.loads; ++i) state->LoadLevel("Hostile.lvl");
  ASSERT_EQ(state->CurrentLevel().width, 6);
  if (c.entities >= 0) {
    EXPECT_EQ(static_cast<int>(state->CurrentLevel().Entities().size()), c.entities);
  }
  EXPECT_EQ(state->CurrentLevel().CountGoals(), 1);
  Play(5);
  EXPECT_FALSE(state->Ending());
  ExpectCommandsWork();
  state->LoadLevel("Second.lvl");
  EXPECT_EQ(state->CurrentLevel().width, 3);
  Play(2);
  ExpectCommandsWork();
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileLevelTest, ::testing::ValuesIn(kHostileLevels),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Objects of a level's script outlive the game state: the script host lets them go only
// when it shuts down, after the state manager has deleted the state. The destructor's
// LoadLevel then finds no game state and does nothing: no level loads, nothing raises,
// and the destructor goes on (reaching the deleted state would be a use after free).
// The application here is the test's own, so that its exit happens inside the test.
TEST_F(LevelLoadTest, HostileADestructorRunAtExitThatLoadsALevel) {
  WriteLevels();
  LevelWriter w = Board().Goal(5, 5);
  w.levelScript = "Keeper.as";
  w.File("Keeper.as", R"(
    class Keeper {
      void Bind() { Hooks::Add("Tick", "Run"); }
      void Run(const Timespan&in) {}
      ~Keeper() { println("keeper gone"); LoadLevel("Second.lvl"); println("load asked"); }
    }
    void OnLoad() { Keeper k; k.Bind(); }
  )");
  WriteLevel("Tutorial1.lvl", w);
  LevelWriter second = Board().Board(3, 3).Goal(0, 0);
  second.levelScript = "Second.as";
  second.File("Second.as", "void OnLoad() { println('second loaded'); }\n");
  WriteLevel("Second.lvl", second);

  auto app = std::make_unique<Application>();
  app->StartServices();
  ScriptManager& scripts = *app->Get<ScriptManager>();
  AddScriptExtensions(scripts, *app->Get<ResourceManager>(), game.saved);
  scripts.Init();
  DeclareApplicationHooks(scripts);
  app->States().target = &target;
  auto* own = new GameState(app->GameServices(), app->Get<sf::Font>(), clock);
  app->States().SetState(own, false);
  ASSERT_EQ(own->LevelPath(), "Tutorial1.lvl");
  for (int i = 0; i < 2; ++i) {
    own->Tick(kStep);
    own->Update(kStep);
    own->Draw(&target);
  }
  AngelScript::asIScriptEngine* engine = scripts.GetEngine();
  game.capture.Clear();

  // The exit, in the application's order: the state goes first...
  app->States().SetState(nullptr, true);
  EXPECT_EQ(user_data::Get<user_data::kGameState>(engine), nullptr);
  EXPECT_EQ(user_data::Get<user_data::kLevel>(engine), nullptr);
  EXPECT_EQ(game.Out(), "") << "the keeper went with the state";
  // ...then the host, and with it the keeper.
  app.reset();
  EXPECT_EQ(game.Out(), "keeper gone\nload asked\n");
  EXPECT_EQ(game.Err(), "");
}

// Leaving the game state unloads the game scripts while their objects are bound to hooks
// and are entities of the level; the level and another module's binding live on.
TEST_F(LevelLoadTest, HostileLeavingUnloadsScriptsWhoseObjectsAreBoundAndOnTheLevel) {
  WriteLevels();
  game.directory.Write("Game/Things.as", R"(
    int ticks = 0;
    class Thing : ScriptEntity {
      Thing() { Hooks::Add("Tick", "Count"); }
      void Count(const Timespan&in) { ticks++; println("thing " + ticks); }
      ~Thing() { println("thing gone"); }
    }
  )");
  LevelWriter w = Board().Goal(5, 5);
  w.Scripted(1, 1, "Game/Things.as", "Thing").Scripted(2, 1, "Game/Things.as", "Thing");
  w.levelScript = "Other.as";
  w.File("Other.as", R"(
    class Other {
      void Bind() { Hooks::Add("Tick", "Run"); }
      void Run(const Timespan&in) { println("other"); }
    }
    void OnLoad() { Other o; o.Bind(); }
  )");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  ASSERT_EQ(state->CurrentLevel().Entities().size(), 3u);
  game.capture.Clear();
  game.Scripts().Hooks().CallByName("Tick", kStep);
  // The level's script is built before its records' entities are made.
  EXPECT_EQ(game.Out(), "other\nthing 1\nthing 2\n");

  game.app.States().SetState(nullptr, false);
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("Game/Things.as"));
  game.capture.Clear();
  game.Scripts().Hooks().CallByName("Tick", kStep);
  EXPECT_EQ(game.Out(), "other\n");
  // The level the state keeps still ticks its entities, which have their objects.
  state->Tick(kStep);
  state->Draw(&target);
  EXPECT_EQ(state->CurrentLevel().Entities().size(), 3u);
}

}  // namespace
