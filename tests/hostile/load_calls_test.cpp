// LoadLevel called by scripts from where a load is least welcome: during the walks over
// the entities, while drawing, from destructors, level scripts and the game hooks, twice
// in one step, and aimed at missing files and garbage. The game goes on with the level
// asked for, or with the one in play when that fails, and a later good load works.

#include <gtest/gtest.h>

#include <string>

#include "tests/hostile/HostileFaults.h"
#include "tests/hostile/LevelLoadFixture.h"

namespace {

using hostile::LevelLoadTest;

enum class Trigger {
  Entry,    // nothing after entering the state
  Step,     // one fixed step (the first beat falls with it)
  Frame,    // one frame update
  Drawing,  // one world drawing pass
  Reload,   // the first level loaded again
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
    // The level loaded again ends the entity, and the load it asks for ends the new one:
    // the destructor runs both times while a load is in progress.
    {"DestructorLoads", "~Jumper() { LoadLevel('Second.lvl'); }", "", "", Trigger::Reload, 3},
    {"LevelScriptLoads", "", "", "void OnLoad() { LoadLevel('Second.lvl'); }", Trigger::Entry, 3},
    // Every load asks for the level again: the game plays on between the loads.
    {"LevelScriptLoadsItsOwnLevelOnEveryBuild", "", "",
     "void OnLoad() { LoadLevel('Tutorial1.lvl'); }\n"
     "void OnReload() { LoadLevel('Tutorial1.lvl'); }",
     Trigger::Entry, 10},
    {"ConstructorLoadsItsOwnLevel", "Jumper() { LoadLevel('Tutorial1.lvl'); }", "", "",
     Trigger::Entry, 10},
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
    case Trigger::Reload:
      state->LoadLevel("Tutorial1.lvl");
      break;
    case Trigger::Command:
      state->Tick(kStep);
      Type("1");
      Beat();
      EXPECT_EQ(Inspect().History().front(), "FULL_FORWARD");
      break;
    case Trigger::LevelEnd:
      state->Tick(kStep);
      ASSERT_TRUE(state->Ending());
      state->Update(Timespan(2500000000));
      state->Tick(kStep);
      EXPECT_FALSE(state->Ending());
      break;
  }
  // A load asked for during a load runs from the next frame on, after the window's events.
  state->Update(kStep);
  state->Tick(kStep);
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
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace

namespace {

// A level that loads itself from its own script reloads once a frame, not in a chain
// that keeps the loop from reading the window's events.
TEST_F(GameStateTest, ALevelThatLoadsItselfLoadsOnceAFrame) {
  LevelWriter w = Board();
  w.Goal(0, 0);
  w.levelScript = "Again.as";
  w.File("Again.as",
         "void OnLoad() { println('load'); LoadLevel('Tutorial1.lvl'); }\n"
         "void OnReload() { println('load'); LoadLevel('Tutorial1.lvl'); }\n");
  WriteLevel("Tutorial1.lvl", w);
  Enter();
  EXPECT_EQ(game.Out().find("load\nload"), std::string::npos) << "two loads on entry";
  for (int frame = 1; frame <= 4; ++frame) {
    game.capture.Clear();
    for (int step = 0; step < 8; ++step) state->Tick(kStep);
    state->Update(kStep);
    EXPECT_EQ(game.Out(), "load\n") << "frame " << frame;
  }
}

}  // namespace
