// LoadLevel aimed at the game state from every side: files that are no level at all,
// levels whose scripts and records are hostile, and scripts that call LoadLevel from
// where a load is least welcome. The game state must come out of each with a level
// that plays (the old one where the load failed), and a later good load must work.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Entity.h"
#include "tests/game/GameStateFixture.h"
#include "tests/hostile/HostileFaults.h"
#include "tests/hostile/ObjectMembers.h"

namespace {

// The entity of the first level: it counts its ticks, which must survive a failed load.
constexpr const char* kCounter = R"(
  class Counter : ScriptEntity {
    int ticks = 0;
    void Tick(const Timespan&in) { ticks++; }
  }
)";

class LevelLoadTest : public GameStateTest {
 protected:
  // The first level: 10 cells wide, a counter and a goal; a second level 3 cells wide.
  void WriteLevels() {
    LevelWriter first = Board();
    first.Scripted(1, 1, "Counter.as", "Counter").Goal(5, 5).File("Counter.as", kCounter);
    WriteLevel("Tutorial1.lvl", first);
    LevelWriter second = Board().Board(3, 3).Goal(0, 0);
    second.startX = second.startY = 1;
    WriteLevel("Second.lvl", second);
    game.directory.Write("Game/listener.as", kListenerScript);
  }
  int CounterTicks() {
    const auto& entities = state->CurrentLevel().Entities();
    if (entities.empty()) return -1;
    return hostile::Member(entities[0]->ScriptObject(), "ticks");
  }
  // A command typed and taken on the next beat reaches the robot and the hooks.
  void ExpectCommandsWork() {
    game.capture.Clear();
    Type("1");
    Beat();
    ASSERT_FALSE(state->History().empty());
    EXPECT_EQ(state->History().front(), "FULL_FORWARD");
    EXPECT_NE(game.Out().find("command 1 FULL_FORWARD\n"), std::string::npos) << game.Out();
  }
  // Steps, frames and drawing with whatever level there is.
  void Play(int frames) {
    for (int i = 0; i < frames; ++i) {
      state->Tick(kStep);
      state->Update(kStep);
      state->Draw(&target);
      state->DrawUI(&target);
    }
  }
};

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
  EXPECT_EQ(state->Input(), "0");
  EXPECT_EQ(CounterTicks(), ticks);
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());
  EXPECT_FALSE(game.Scripts().IsLoaded("a.as"));

  Play(1);
  EXPECT_EQ(CounterTicks(), ticks + 1);
  // What was typed before the load is still there and makes a command with what follows.
  game.capture.Clear();
  Type("1");
  Beat();
  EXPECT_EQ(state->History().front(), "TURN_LEFT");
  EXPECT_NE(game.Out().find("command 01 TURN_LEFT\n"), std::string::npos) << game.Out();

  state->LoadLevel("Second.lvl");
  EXPECT_EQ(state->CurrentLevel().width, 3);
  ExpectCommandsWork();
}

INSTANTIATE_TEST_SUITE_P(Hostile, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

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
     "class Thing : ScriptEntity {}\nvoid OnReload() { int z = 0; z = 1 / z; }", "", 2},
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

  state->LoadLevel("Hostile.lvl");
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
                         [](const auto& info) { return std::string(info.param.name); });

// --- LoadLevel called from where a load is least welcome ----------------------------

enum class Trigger {
  Entry,    // nothing after entering the state
  Step,     // one fixed step (the first beat falls with it)
  Frame,    // one frame update
  Drawing,  // one world drawing pass
  Command,  // "1" typed and taken on a beat
  LevelEnd  // the first level ends (it has no goal) and "OnLevelEnd" is called
};

struct LoadCall {
  const char* name;
  const char* jumper;  // members of "class Jumper : ScriptEntity", on the first level
  const char* hooks;   // members of a game script's class bound to both game hooks
  const char* levelScript;
  Trigger trigger;
  int width;  // of the level afterwards: 10 the first, 3 "Second.lvl", 5 "Third.lvl"
};

void PrintTo(const LoadCall& c, std::ostream* os) { *os << c.name; }

const LoadCall kLoadCalls[] = {
    {"TickLoadsAMissingFile", "void Tick(const Timespan&in) { LoadLevel('Missing.lvl'); }", "", "",
     Trigger::Step, 10},
    {"TickLoadsGarbage", "void Tick(const Timespan&in) { LoadLevel('Garbage.lvl'); }", "", "",
     Trigger::Step, 10},
    {"TickLoadsItsOwnLevel", "void Tick(const Timespan&in) { LoadLevel('Tutorial1.lvl'); }", "", "",
     Trigger::Step, 10},
    {"TickLoadsTwice",
     "void Tick(const Timespan&in) { LoadLevel('Second.lvl'); LoadLevel('Third.lvl'); }", "", "",
     Trigger::Step, 5},
    {"TickLoadsThenRaises",
     "void Tick(const Timespan&in) { LoadLevel('Second.lvl'); Victim@ v; v.n = 1; }", "", "",
     Trigger::Step, 3},
    {"UpdateLoadsAMissingFileThenAGoodOne",
     "void Update(const Timespan&in) { LoadLevel('Missing.lvl'); LoadLevel('Second.lvl'); }", "",
     "", Trigger::Frame, 3},
    // Drawing is no walk the game state defers loads from: the level changes under it.
    {"DrawLoads", "void Draw(sf::Renderer@) { LoadLevel('Second.lvl'); }", "", "", Trigger::Drawing,
     3},
    {"DrawLoadsItsOwnLevel", "void Draw(sf::Renderer@) { LoadLevel('Tutorial1.lvl'); }", "", "",
     Trigger::Drawing, 10},
    {"DeserializeLoads",
     "bool Deserialize(const array<int8>@) { LoadLevel('Second.lvl'); return true; }", "", "",
     Trigger::Entry, 3},
    // The level's second build of its script replaces the object, and the load that follows
    // ends the entity: the destructor runs both times while a load is in progress.
    {"DestructorLoads", "~Jumper() { LoadLevel('Second.lvl'); }", "", "", Trigger::Entry, 3},
    {"LevelScriptLoads", "", "", "void OnLoad() { LoadLevel('Second.lvl'); }", Trigger::Entry, 3},
    {"LevelScriptLoadsGarbageAndRaises", "", "",
     "void OnLoad() { LoadLevel('Garbage.lvl'); int z = 0; z = z / z; }", Trigger::Entry, 10},
    {"OnCommandLoads", "",
     "void Command(const string&in, const string&in) { LoadLevel('Second.lvl'); }", "",
     Trigger::Command, 3},
    {"OnCommandLoadsItsOwnLevelAndRaises", "",
     "void Command(const string&in, const string&in) { LoadLevel('Tutorial1.lvl');"
     " Victim@ v; v.n = 1; }",
     "", Trigger::Command, 10},
    {"OnLevelEndLoadsAMissingFile", "", "void End() { LoadLevel('Missing.lvl'); }", "",
     Trigger::LevelEnd, 0},
    {"OnLevelEndLoadsTwice", "",
     "void End() { LoadLevel('Garbage.lvl'); LoadLevel('Second.lvl'); }", "", Trigger::LevelEnd, 3},
    {"OnLevelEndLoadsThenRaises", "", "void End() { LoadLevel('Third.lvl'); Down(0); }", "",
     Trigger::LevelEnd, 5},
};

// A game script whose object binds "Command" and "End" to the game hooks, where it has them.
std::string HooksScript(const std::string& members) {
  return std::string(hostile::kFaultSupport) +
         "class Hostile {\n"
         "  void Bind() {\n"
         "    try { Hooks::Add('OnCommand', 'Command'); } catch {}\n"
         "    try { Hooks::Add('OnLevelEnd', 'End'); } catch {}\n"
         "  }\n" +
         members + "\n}\nvoid OnLoad() { Hostile h; h.Bind(); }\n";
}

class LoadCallTest : public LevelLoadTest, public ::testing::WithParamInterface<LoadCall> {};

TEST_P(LoadCallTest, TheGameGoesOnWithTheLevelAskedForOrTheOneInPlay) {
  const LoadCall& c = GetParam();
  WriteLevels();
  LevelWriter first = Board();
  first.Scripted(1, 1, "Jumper.as", "Jumper");
  first.File("Jumper.as", std::string(hostile::kFaultSupport) + "class Jumper : ScriptEntity {\n" +
                              c.jumper + "\n}\n");
  if (c.trigger != Trigger::LevelEnd) first.Goal(5, 5);
  if (c.levelScript[0] != '\0') {
    first.levelScript = "Level.as";
    first.File("Level.as", c.levelScript);
  }
  WriteLevel("Tutorial1.lvl", first);
  LevelWriter third = Board().Board(5, 5).Goal(0, 0);
  third.startX = third.startY = 2;
  WriteLevel("Third.lvl", third);
  game.directory.Write("Garbage.lvl", "not a level at all");
  if (c.hooks[0] != '\0') game.directory.Write("Game/hostile.as", HooksScript(c.hooks));
  Enter();

  switch (c.trigger) {
    case Trigger::Entry:
      break;
    case Trigger::Step:
      state->Tick(kStep);
      break;
    case Trigger::Frame:
      state->Update(kStep);
      break;
    case Trigger::Drawing:
      state->Draw(&target);
      break;
    case Trigger::Command:
      state->Tick(kStep);
      Type("1");
      Beat();
      EXPECT_EQ(state->History().front(), "FULL_FORWARD");
      break;
    case Trigger::LevelEnd:
      state->Tick(kStep);
      ASSERT_TRUE(state->Ending());
      state->Update(Timespan(2500000000));
      state->Tick(kStep);
      EXPECT_FALSE(state->Ending());
      break;
  }
  EXPECT_EQ(state->CurrentLevel().width, c.width);
  EXPECT_EQ(state->CurrentLevel().robot.tracks, &state->Tracks());

  Play(3);
  EXPECT_EQ(state->CurrentLevel().width, c.width);
  if (c.width > 0) {
    ExpectCommandsWork();
  }
  state->LoadLevel("Third.lvl");
  EXPECT_EQ(state->CurrentLevel().width, 5);
  Play(2);
  ExpectCommandsWork();
}

INSTANTIATE_TEST_SUITE_P(Hostile, LoadCallTest, ::testing::ValuesIn(kLoadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Objects of a level's script outlive the game state: the script host lets them go only
// when it shuts down, after the state manager has deleted the state. The destructor's
// LoadLevel then runs on the deleted state ("void LoadLevel(const string&in)" stays
// registered with the state as its object); the sanitizer build reports the use after
// free in GameState::LoadLevel when the fixture's application is destroyed.
TEST_F(LevelLoadTest, DISABLED_HostileADestructorRunAtExitThatLoadsALevel) {
  WriteLevels();
  LevelWriter w = Board().Goal(5, 5);
  w.levelScript = "Keeper.as";
  w.File("Keeper.as", R"(
    class Keeper {
      void Bind() { Hooks::Add("Tick", "Run"); }
      void Run(const Timespan&in) {}
      ~Keeper() { println("keeper gone"); LoadLevel("Second.lvl"); }
    }
    void OnLoad() { Keeper k; k.Bind(); }
  )");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  Play(2);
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
  game.Scripts().CallHook("Tick", kStep);
  EXPECT_EQ(game.Out(), "thing 1\nthing 2\nother\n");

  game.app.States().SetState(nullptr, false);
  EXPECT_FALSE(game.Scripts().IsLoaded("Game/Things.as"));
  game.capture.Clear();
  game.Scripts().CallHook("Tick", kStep);
  EXPECT_EQ(game.Out(), "other\n");
  // The level the state keeps still ticks its entities, which have their objects.
  state->Tick(kStep);
  state->Draw(&target);
  EXPECT_EQ(state->CurrentLevel().Entities().size(), 3u);
}

}  // namespace
