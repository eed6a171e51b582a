// A level that does not load, and a record the loader skips, each say why on standard
// error, naming the level file; the running level stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "game/EntityApi.h"
#include "game/Level.h"
#include "game/LevelLoader.h"
#include "tests/game/GameFixture.h"
#include "tests/game/LevelWriter.h"

namespace {

class LevelLoaderReports : public ::testing::Test {
 protected:
  LevelLoaderReports() { game.Scripts().Modules().SetPreBuildCallback(&AddScriptEntitySection); }
  GameApp game;
  LevelLoader loader{game.Services()};
  Level level;
};

TEST_F(LevelLoaderReports, AFileThatIsNoLevelSaysWhyAndLeavesTheLevel) {
  LevelWriter good;
  good.Board(3, 3);
  game.directory.Write("Good.lvl", good.Bytes());
  ASSERT_TRUE(loader.Load(level, "Good.lvl")) << game.Err();

  std::vector<char> old = good.Bytes();
  old[0] = 3;  // an older version byte
  game.directory.Write("Old.lvl", old);
  game.directory.Write("Short.lvl", std::string("\x04\x01\x02", 3));
  LevelWriter empty;
  empty.Board(0, 0);
  game.directory.Write("Empty.lvl", empty.Bytes());
  LevelWriter wide;
  wide.Board(2, 33);
  game.directory.Write("Wide.lvl", wide.Bytes());
  const struct {
    const char* path;
    const char* line;
  } cases[] = {
      {"Mistyped.lvl", "Mistyped.lvl: cannot load the level: no such file in "},
      {"Old.lvl", "Old.lvl: cannot load the level: not a level file of version 4\n"},
      {"Short.lvl", "Short.lvl: cannot load the level: too short for a level file\n"},
      {".", ".: cannot load the level: not a plain file\n"},
      // It could never end: no cell for the robot, none for a goal.
      {"Empty.lvl", "Empty.lvl: cannot load the level: a board without cells\n"},
      // The level library's decoder says what is wrong with the bytes, as the level tool does.
      {"Wide.lvl",
       "Wide.lvl: cannot load the level: its board is 33 cells along the bit dimension; a "
       "wall word holds 32\n"},
  };
  for (const auto& c : cases) {
    game.capture.Clear();
    EXPECT_FALSE(loader.Load(level, c.path));
    EXPECT_NE(game.Err().find(c.line), std::string::npos) << c.path << ":\n" << game.Err();
    EXPECT_EQ(level.width, 3) << "the level changed for " << c.path;
  }
}

TEST_F(LevelLoaderReports, ASkippedRecordSaysWhich) {
  LevelWriter w;
  w.Board(4, 4)
      .Scripted(0, 0, "Things.as", "Missing")
      .Scripted(1, 0, "Things.as", "Abstract")
      .Scripted(2, 0, "Things.as", "Failing")
      .Scripted(3, 0, "Things.as", "Plain")
      .Goal(0, 1, 0, "Flag");
  w.File("Things.as",
         "abstract class Abstract : ScriptEntity {}\n"
         "class Failing : ScriptEntity { Failing() { array<int> a; a[1] = 0; } }\n"
         "class Plain {}\n");
  game.directory.Write("Things.lvl", w.Bytes());
  ASSERT_TRUE(loader.Load(level, "Things.lvl")) << game.Err();
  const std::string err = game.Err();
  for (const char* line : {
           "Things.lvl: entity record 1 (class 'Missing' of Things.as) skipped: no such class\n",
           "Things.lvl: entity record 2 (class 'Abstract' of Things.as) skipped: the class is "
           "abstract\n",
           "Things.lvl: entity record 3 (class 'Failing' of Things.as) skipped: its "
           "constructor failed\n",
           "Things.lvl: entity record 4 (class 'Plain' of Things.as) skipped: the class is "
           "not derived from ScriptEntity\n",
           "Things.lvl: entity record 5 skipped: no native kind 'Flag'\n",
       })
    EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
  // The failed constructor's own exception is reported where it was raised.
  EXPECT_NE(err.find("Script exception (Things.lvl/Things.as:2:"), std::string::npos) << err;
  EXPECT_TRUE(level.Entities().empty());
}

}  // namespace

namespace {

// A level's embedded scripts are modules of that level: a level that embeds a file under
// a game script's name builds its own module, and embedded files include each other.
TEST_F(LevelLoaderReports, EmbeddedScriptsAreTheLevelsOwnAndIncludeEachOther) {
  ASSERT_TRUE(game.LoadScript("Game/Flow.as", "int owner = 1;\n")) << game.Err();
  LevelWriter w;
  w.Board(3, 3).Scripted(1, 1, "Main.as", "Piece");
  w.File("Game/Flow.as", "int owner = 2; void OnLoad() { println('the level flow'); }\n");
  w.File("Common.as", "int Shared() { return 42; }\n");
  w.File("Main.as",
         "#include \"Common.as\"\n"
         "class Piece : ScriptEntity { Piece() { println('piece ' + Shared()); } }\n");
  game.directory.Write("Own.lvl", w.Bytes());
  ASSERT_TRUE(loader.Load(level, "Own.lvl")) << game.Err();
  EXPECT_NE(game.Out().find("the level flow\n"), std::string::npos) << "built as its own";
  EXPECT_NE(game.Out().find("piece 42\n"), std::string::npos) << game.Err();
  EXPECT_EQ(level.Entities().size(), 1u);

  AngelScript::asIScriptModule* flow = game.Engine()->GetModule("game/flow.as");
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(*static_cast<int*>(flow->GetAddressOfGlobalVar(0)), 1);
  EXPECT_TRUE(game.Scripts().Modules().IsLoaded("Own.lvl/Game/Flow.as"));
}

}  // namespace
