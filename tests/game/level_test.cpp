/*
 * Builds small level files in memory, loads them and checks the board, robot, entities, embedded
 * files and scripts that come out. A LevelWriter describes the file, Load passes its bytes through
 * the loader into the fixture's one level, and the tests then read that level and the captured
 * output. Loading again into the same level replaces its contents, while script modules stay with
 * the application, so a second load can behave differently from the first. A table of broken files
 * then goes through a parameterised test which shows that a refused load changes nothing.
 */
#include "game/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "game/Entity.h"
#include "game/EntityApi.h"
#include "game/Goal.h"
#include "game/LevelLoader.h"
#include "level_format/LevelFormat.h"
#include "level_source/LevelPack.h"
#include "tests/game/GameFixture.h"
#include "tests/game/GuardedBytes.h"
#include "tests/game/LevelWriter.h"

namespace {

class LevelTest : public ::testing::Test {
 protected:
  // The callback must be in place before the first script is built, because the test scripts
  // derive from ScriptEntity without declaring it themselves.
  LevelTest() { game.Scripts().Modules().SetPreBuildCallback(&AddScriptEntitySection); }
  // The byte buffer lives only for this call, so whatever a test reads from the level afterwards,
  // such as embedded file text, must not depend on it.
  bool Load(const LevelWriter& writer) {
    const GuardedBytes bytes(writer.Bytes());
    return loader.LoadBytes(level, bytes.data, bytes.size);
  }
  // The search resumes one character after the start of each match, so overlapping matches count
  // too: "aa" is found twice in "aaa".
  static std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }

  GameApp game;
  // Initialised from the application's services, so it has to be declared after the application.
  LevelLoader loader{game.Services()};
  Level level;  // after the application: its entities end before the engine does
};

TEST_F(LevelTest, RowMajorBoardHasOneWordPerRow) {
  LevelWriter w;
  w.Board(2, 5);
  // The lowest bit is x = 0. Row 0 is 0b00101, which blocks x = 0 and x = 2; row 1 is 0b10000,
  // which blocks x = 4.
  w.walls = {0b00101, 0b10000};
  w.tileSize = 20.0f;
  // Red is the highest of the three bytes, so 0x102030 gives (0x10, 0x20, 0x30). The file holds no
  // alpha here; the level's colours get 255.
  w.floorRgb = 0x102030;
  w.wallRgb = 0xA0B0C0;
  w.thirdRgb = 0xFFFFFF;
  ASSERT_TRUE(Load(w));
  EXPECT_FALSE(level.columnMajor);
  EXPECT_EQ(level.height, 2);
  EXPECT_EQ(level.width, 5);
  EXPECT_FLOAT_EQ(level.tileSize, 20.0f);
  EXPECT_EQ(level.floorColour, sf::Color(0x10, 0x20, 0x30, 255));
  EXPECT_EQ(level.wallColour, sf::Color(0xA0, 0xB0, 0xC0, 255));
  EXPECT_EQ(level.clearColour, sf::Color::Black);  // the third colour sets nothing
  EXPECT_TRUE(level.CellBlocked(0, 0));
  EXPECT_FALSE(level.CellBlocked(1, 0));
  EXPECT_TRUE(level.CellBlocked(2, 0));
  EXPECT_TRUE(level.CellBlocked(4, 1));
  EXPECT_FALSE(level.CellBlocked(3, 1));
  // Cells outside the board count as blocked, so a caller may ask about a neighbour without
  // checking the range first.
  EXPECT_TRUE(level.CellBlocked(5, 0));  // x = width
  EXPECT_TRUE(level.CellBlocked(0, 2));  // y = height
}

TEST_F(LevelTest, ColumnMajorBoardHasOneWordPerColumn) {
  LevelWriter w;
  w.columnMajor = true;
  // The first argument is the number of wall words and the second the bits used in each. By rows
  // that meant height then width; by columns it is width then height, so this board is 3 wide and
  // 4 high.
  w.Board(3, 4);
  // The word index is now x and the bit index y: word 1 with bit 3 blocks (1, 3), and word 2 with
  // bit 0 blocks (2, 0). Read by rows, the same words would block other cells.
  w.walls = {0, 0b1000, 0b0001};
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(level.width, 3);
  EXPECT_EQ(level.height, 4);
  EXPECT_TRUE(level.CellBlocked(1, 3));
  EXPECT_TRUE(level.CellBlocked(2, 0));
  EXPECT_FALSE(level.CellBlocked(0, 3));
  EXPECT_FALSE(level.CellBlocked(2, 3));
  EXPECT_TRUE(level.CellBlocked(3, 0));
}

TEST_F(LevelTest, CellsTruncateTowardZero) {
  LevelWriter w;
  w.Board(4, 4);
  ASSERT_TRUE(Load(w));
  // With tiles of 32 this is -16 / 32 = -0.5, which truncates to 0 where rounding down would give
  // -1. A position slightly left of the board therefore still falls in cell 0.
  EXPECT_EQ(level.CellOf(-0.5f * 32.0f), 0);
  EXPECT_EQ(level.CellOf(31.9f), 0);
  EXPECT_EQ(level.CellOf(32.0f), 1);
  EXPECT_EQ(level.CellOf(-33.0f), 255);  // -1, low 8 bits
  // C++ leaves the conversion of NaN to an integer undefined, so the 0 expected here is a rule of
  // CellOf and not something a plain cast promises.
  EXPECT_EQ(level.CellOf(std::numeric_limits<float>::quiet_NaN()), 0);
  // The centre is half a tile past the cell's corner: 3.5 * 32 = 112 and 1.5 * 32 = 48.
  EXPECT_EQ(level.CellCentre(3, 1), sf::Vector2f(112.0f, 48.0f));
}

TEST_F(LevelTest, RobotStartsOnItsCellWithItsHeadingAndProgram) {
  LevelWriter w;
  w.Board(4, 4);
  w.startX = 2;
  w.startY = 1;
  // The heading is stored in quarter turns: 3 gives 270 degrees for drawing and 3 * pi / 2 =
  // 4.712389 radians for steering.
  w.startHeading = 3;
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(level.robot.getPosition(), sf::Vector2f(80.0f, 48.0f));
  EXPECT_FLOAT_EQ(level.robot.getRotation(), 270.0f);
  EXPECT_FLOAT_EQ(level.robot.heading, 4.712389f);
  // The target equals the heading, so the robot does not begin to turn by itself on the first
  // update.
  EXPECT_FLOAT_EQ(level.robot.targetHeading, 4.712389f);
  EXPECT_FLOAT_EQ(level.robot.speed, 0.0f);
  ASSERT_NE(level.robot.program, nullptr);
  EXPECT_EQ(level.robot.program->Name(), "BaseProgramming");
  // The robot refers to this very level and its entity list, which is why addresses are compared
  // and not contents.
  EXPECT_EQ(level.robot.board, &level);
  EXPECT_EQ(level.robot.entities, &level.Entities());
}

TEST_F(LevelTest, AnUnknownProgramIsReportedAndTheBuiltInOneRuns) {
  LevelWriter w;
  w.Board(1, 1);
  w.program = "Other";
  ASSERT_TRUE(Load(w));
  // Taking everything from the last "Unknown" to the end also shows that nothing was printed after
  // the message. If the word were absent, substr would throw and the test would fail.
  EXPECT_EQ(game.Out().substr(game.Out().rfind("Unknown")), "Unknown programming Other\n");
  EXPECT_EQ(level.robot.program->Name(), "BaseProgramming");
}

TEST_F(LevelTest, NativeRecordsBecomeGoalsOnTheirCellsAndOtherKindsAreSkipped) {
  LevelWriter w;
  w.Board(4, 4);
  // Only the first and last records are of the kind "Goal"; the two between them differ in case or
  // in name. Skipped records leave no gap, so the fourth record becomes entity 1, at (0.5 * 32,
  // 2.5 * 32) = (16, 80).
  w.Goal(3, 1, 2).Goal(0, 0, 0, "goal").Goal(1, 1, 1, "Flag").Goal(0, 2, 1);
  ASSERT_TRUE(Load(w));
  ASSERT_EQ(level.Entities().size(), 2u);
  Entity* first = level.Entities()[0];
  EXPECT_EQ(first->TypeName(), "Goal");
  EXPECT_EQ(first->getPosition(), sf::Vector2f(112.0f, 48.0f));
  EXPECT_FLOAT_EQ(first->getRotation(), 180.0f);
  EXPECT_EQ(level.Entities()[1]->getPosition(), sf::Vector2f(16.0f, 80.0f));
  EXPECT_EQ(first->board, &level);
  EXPECT_TRUE(static_cast<Goal*>(first)->soundBuffer);  // set by the loader
  EXPECT_EQ(level.CountGoals(), 2);
  EXPECT_EQ(level.CountCompletedGoals(), 0);
  // Set directly on the entity: the level's count must follow the entities' present state and not
  // a number kept from loading.
  first->completed = true;
  EXPECT_EQ(level.CountCompletedGoals(), 1);
}

TEST_F(LevelTest, CreateGoalComparesTheKindExactly) {
  EXPECT_EQ(CreateGoal("goal"), nullptr);
  EXPECT_EQ(CreateGoal("Goal "), nullptr);
  Goal* goal = CreateGoal("Goal");
  ASSERT_NE(goal, nullptr);
  EXPECT_TRUE(goal->IsGoal());
  EXPECT_FLOAT_EQ(goal->radius, 25.0f);
  EXPECT_FALSE(goal->IsScripted());
  // The caller owns the reference that CreateGoal returns. No level has taken this goal, so it
  // must be released here.
  goal->Release();
}

TEST_F(LevelTest, ALevelWithoutGoalsCountsNone) {
  LevelWriter w;
  w.Board(2, 2);
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(level.CountGoals(), 0);
  EXPECT_EQ(level.CountCompletedGoals(), 0);
}

TEST_F(LevelTest, EntitiesNearAreThoseWhoseRadiusReachesTheCellCentreStrictly) {
  LevelWriter w;
  w.Board(3, 3);
  w.walls = {0, 0b100, 0};  // (2, 1) is a wall
  // A goal's radius is 25, so with tiles of 20 it reaches the centres of the cells beside it (20
  // away) but not the diagonal ones (20 * sqrt(2) = 28.3). With tiles of 32 it would reach
  // neither.
  w.tileSize = 20.0f;
  w.Goal(1, 1).Goal(2, 1);
  ASSERT_TRUE(Load(w));
  std::vector<Entity*> near;
  // From the centre of (1, 0): the goal of (1, 1) is 20 away, the one of (2, 1) 28.3.
  EXPECT_TRUE(level.EntitiesNear(near, 1, 0));
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], level.Entities()[0]);
  // Emptied between calls so that each size check covers one call only, whether or not the call
  // clears the vector itself.
  near.clear();
  // From the centre of (0, 1): the goal of (1, 1) is 20 away, the one of (2, 1) 40.
  EXPECT_TRUE(level.EntitiesNear(near, 0, 1));
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], level.Entities()[0]);
  near.clear();
  EXPECT_FALSE(level.EntitiesNear(near, 2, 1));  // a wall, though a goal stands there
  EXPECT_TRUE(near.empty());
  // The return value says whether some entity was near. The goal of (1, 1) now just misses and the
  // one of (2, 1) is 40 away, so the answer is false on an open cell too.
  level.Entities()[0]->radius = 20.0f;  // exactly the distance: not near
  EXPECT_FALSE(level.EntitiesNear(near, 0, 1));
  EXPECT_TRUE(near.empty());
}

// The robot is in an entity's reach on the entity's own cell (wherever on it the entity
// stands, whatever its radius), or on a cell whose centre the radius reaches strictly.
TEST(RobotReach, TheEntitysCellOrTheCellsItsRadiusReaches) {
  Board board;
  board.width = board.height = 5;
  board.walls.assign(5, 0);
  board.tileSize = 20.0f;
  // Distance is measured from the entity to the centre of the robot's cell, not to the robot. In
  // the third case the robot at (61, 45) is in the cell with centre (70, 50), which is 20 from the
  // entity, so a radius of 21 reaches it. The diagonal centres are 28.28 away, between the radii
  // 28 and 28.5.
  const struct {
    const char* what;
    sf::Vector2f entity;
    float radius;
    sf::Vector2f robot;
    bool inReach;
  } cases[] = {
      {"same cell, off centre, radius 0", {41, 59}, 0.0f, {58, 42}, true},
      {"next cell, radius 1", {50, 50}, 1.0f, {70, 50}, false},
      {"next cell within the radius", {50, 50}, 21.0f, {61, 45}, true},
      {"radius exactly the distance", {50, 50}, 20.0f, {70, 50}, false},
      {"diagonal cell beyond the radius", {50, 50}, 28.0f, {70, 70}, false},
      {"diagonal cell within the radius", {50, 50}, 28.5f, {70, 70}, true},
  };
  for (const auto& c : cases) {
    Entity* entity = new Entity();
    entity->setPosition(c.entity);
    entity->radius = c.radius;
    // An expectation that does not end the test on failure, so the release below is reached for
    // each case.
    EXPECT_EQ(RobotInReach(board, *entity, c.robot), c.inReach) << c.what;
    entity->Release();
  }
}

TEST_F(LevelTest, EmbeddedFilesKeepTheLastContentOfANameAndOpenAsStreams) {
  LevelWriter w;
  w.Board(1, 1);
  w.File("a.txt", "first").File("empty.txt", "").File("a.txt", "second").File("b.txt", "bee");
  ASSERT_TRUE(Load(w));
  // The names come back sorted, and the repeated "a.txt" appears once although it was written
  // twice.
  EXPECT_EQ(level.FileNames(), (std::vector<std::string>{"a.txt", "b.txt", "empty.txt"}));
  char buffer[16] = {};
  Level::File a = level.OpenFile("a.txt");
  EXPECT_EQ(a.getSize(), 6);
  EXPECT_EQ(a.read(buffer, 16), 6);
  EXPECT_EQ(std::string(buffer, 6), "second");
  EXPECT_EQ(a.read(buffer, 16), 0);
  EXPECT_EQ(a.seek(2), 2);
  EXPECT_EQ(a.read(buffer, 2), 2);
  EXPECT_EQ(std::string(buffer, 2), "co");
  EXPECT_EQ(a.tell(), 4);
  // Seeking is clamped to the content: past the end gives the size, 6, and before the start gives
  // 0. Neither reports an error.
  EXPECT_EQ(a.seek(100), 6);
  EXPECT_EQ(a.seek(-5), 0);
  Level::File b = level.OpenFile("b.txt");
  EXPECT_EQ(b.read(buffer, 16), 3);
  EXPECT_EQ(std::string(buffer, 3), "bee");

  // An empty file and an absent one both open as a stream of size 0, so HasFile is what tells them
  // apart.
  EXPECT_TRUE(level.HasFile("empty.txt"));
  Level::File empty = level.OpenFile("empty.txt");
  EXPECT_EQ(empty.getSize(), 0);
  EXPECT_EQ(empty.read(buffer, 16), 0);
  EXPECT_FALSE(level.HasFile("c.txt"));
  EXPECT_EQ(level.OpenFile("c.txt").getSize(), 0);
  // Letter case does not matter to the look-ups, as to the script host.
  EXPECT_TRUE(level.HasFile("A.TXT"));
  EXPECT_EQ(level.OpenFile("B.txt").getSize(), 3);
}

TEST_F(LevelTest, ScriptedRecordsTakeTheirModuleFromTheLevelOrFromDiskOrAreSkipped) {
  game.directory.Write("OnDisk.as", R"(
    class Disk : ScriptEntity {
      bool Deserialize(const array<int8>@ d) { println("disk " + d.length() + " " + d[0]); return true; }
    }
    void OnReload() { println("disk read again"); }
  )");
  LevelWriter w;
  w.Board(4, 4);
  // The first two records yield entities. The next four fail in turn on a file found nowhere, a
  // class missing from its module, a script that does not compile and a class not derived from
  // ScriptEntity. Each is skipped without stopping the records after it.
  w.Scripted(0, 0, "Inside.as", "Inside", "\x05")
      .Scripted(1, 0, "OnDisk.as", "Disk", "\x09")
      .Scripted(2, 0, "Nowhere.as", "Inside")
      .Scripted(3, 0, "Inside.as", "NoSuchClass")
      .Scripted(0, 1, "Broken.as", "Broken")
      .Scripted(1, 1, "Inside.as", "NotAnEntity");
  w.records[0].heading = 1;
  w.File("Inside.as", R"(
    class Inside : ScriptEntity {}
    class NotAnEntity { NotAnEntity() { println("never made"); } }
  )");
  w.File("Broken.as", "class Broken : ScriptEntity { void f( }");
  w.levelScript = "Intro.as";
  w.File("Intro.as", "void OnLoad() { println('intro'); }");
  // A record may name an embedded file that is not built by its extension.
  w.Scripted(2, 2, "extra.txt", "Extra").File("Extra.txt", "class Extra : ScriptEntity {}");
  game.capture.Clear();
  ASSERT_TRUE(Load(w));
  ASSERT_EQ(level.Entities().size(), 3u);
  EXPECT_EQ(level.Entities()[0]->TypeName(), "Inside");
  EXPECT_EQ(level.Entities()[0]->getPosition(), sf::Vector2f(16, 16));
  EXPECT_FLOAT_EQ(level.Entities()[0]->getRotation(), 90.0f);
  EXPECT_EQ(level.Entities()[1]->TypeName(), "Disk");
  EXPECT_EQ(level.Entities()[1]->RefCount(), 2);  // its object's handle and the level
  // The record held a single data byte, yet Deserialize receives all 32 bytes of the field, with
  // the 9 in front.
  EXPECT_NE(game.Out().find("disk 32 9\n"), std::string::npos);
  EXPECT_NE(game.Out().find("intro\n"), std::string::npos);
  // The class is refused before an object of it is made, so its constructor never gets to print.
  EXPECT_EQ(game.Out().find("never made"), std::string::npos);
  // The record says "extra.txt" and the file is "Extra.txt": the look-up ignores case, and being
  // named by a record is enough to have the file built.
  EXPECT_EQ(level.Entities()[2]->TypeName(), "Extra");
  // Embedded modules are registered under a prefix for their level, which is "level/" for bytes
  // loaded without a path. This keeps them apart from modules read from disk.
  EXPECT_TRUE(game.Scripts().Modules().IsLoaded("level/Inside.as"));
  // Loaded again: the embedded scripts are rebuilt, which runs no OnLoad, and the module
  // from disk is not read again.
  game.capture.Clear();
  ASSERT_TRUE(Load(w));
  EXPECT_EQ(level.Entities().size(), 3u);
  EXPECT_EQ(game.Out().find("intro"), std::string::npos);
  // The entities are made anew on each load, so Deserialize runs again even though the module from
  // disk is reused.
  EXPECT_NE(game.Out().find("disk 32 9\n"), std::string::npos);
  EXPECT_EQ(game.Out().find("disk read again"), std::string::npos);
}

TEST_F(LevelTest, EachEmbeddedScriptIsBuiltOnceALoadBeforeTheRecordsEntitiesAreMade) {
  LevelWriter w;
  // Two spellings of one file name, and below it two records of one broken script: neither may
  // cause a second build within a load.
  w.Board(4, 4).Scripted(0, 0, "thing.as", "Thing").Scripted(1, 0, "Thing.as", "Thing");
  w.Scripted(2, 0, "Broken.as", "Broken").Scripted(3, 0, "Broken.as", "Broken");
  w.File("Thing.as", R"(
    class Thing : ScriptEntity { Thing() { println("thing made"); } }
    void OnLoad() { println("thing load"); }
    void OnReload() { println("thing reload"); }
  )");
  w.File("Broken.as", "class Broken : ScriptEntity { void f( }");
  w.levelScript = "Level.as";
  w.File("Level.as",
         "void OnLoad() { println('level load'); } "
         "void OnReload() { println('level reload'); }");
  w.File("notes.txt", "void Broken(");  // no script

  // The errors of one build of the broken text.
  EXPECT_FALSE(game.LoadScript("probe.as", "class Broken : ScriptEntity { void f( }"));
  // One failed build can report several errors, so the number from a separate build of the same
  // text is the measure for the loads below.
  const std::size_t errors = Count(game.Err(), "(probe.as:");
  // With a count of zero the later comparisons would hold even if the broken script were never
  // built.
  ASSERT_GT(errors, 0u);

  game.capture.Clear();
  ASSERT_TRUE(Load(w));
  // The exact text fixes the order: the level's own script comes first although it was embedded
  // later, then the other script, and only then the two entities.
  EXPECT_EQ(game.Out(), "level load\nthing load\nthing made\nthing made\n");
  EXPECT_EQ(level.Entities().size(), 2u);
  EXPECT_EQ(Count(game.Err(), "(level/Broken.as:"), errors) << "the broken script was built again";
  EXPECT_EQ(Count(game.Err(), "(notes"), 0u);
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("notes.txt"));

  game.capture.Clear();
  ASSERT_TRUE(Load(w));
  // The modules are already known under the same names, so this load calls OnReload where the
  // first called OnLoad. The broken script is tried once more, hence the same error count again.
  EXPECT_EQ(game.Out(), "level reload\nthing reload\nthing made\nthing made\n");
  EXPECT_EQ(Count(game.Err(), "(level/Broken.as:"), errors) << "the broken script was built again";
}

TEST_F(LevelTest, AGoalWhoseSoundCannotBeLoadedIsNotTakenAndTheLoadFails) {
  // The sound file must be gone before the load, since the loader fetches it when it makes a goal.
  std::filesystem::remove(game.directory.path / "goal.wav");
  LevelWriter w;
  w.Board(2, 2).Goal(0, 0);
  // A missing sound is thrown as an exception, unlike bad bytes, for which the load returns false.
  // Catching it by hand lets the test check the message as well as the type.
  try {
    Load(w);
    FAIL() << "loaded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Failed to load goal.wav");
  }
  EXPECT_TRUE(level.Entities().empty());
}

TEST_F(LevelTest, WithoutServicesTheBoardAndGoalsLoadButNoScripts) {
  LevelWriter w;
  w.Board(2, 3).Goal(0, 0).Scripted(1, 1, "Inside.as", "Inside");
  w.File("Inside.as", "class Inside : ScriptEntity {} void OnLoad() { println('built'); }");
  w.levelScript = "Inside.as";
  game.capture.Clear();
  const std::vector<char> bytes = w.Bytes();
  // Without a script host the scripted record is skipped and the level script is not run, but with
  // the resources present the goal still gets its sound.
  ASSERT_TRUE(LevelLoader(LevelServices{nullptr, &game.Resources()})
                  .LoadBytes(level, bytes.data(), bytes.size()));
  EXPECT_EQ(level.width, 3);
  ASSERT_EQ(level.Entities().size(), 1u);
  EXPECT_TRUE(static_cast<Goal*>(level.Entities()[0])->soundBuffer);
  EXPECT_FALSE(game.Scripts().Modules().IsLoaded("Inside.as"));
  EXPECT_EQ(game.Out(), "");

  // With no services at all the goal is still made, only without a sound, and nothing is thrown.
  // The count stays at one because the second load replaces the first one's entities.
  ASSERT_TRUE(LevelLoader(LevelServices{}).LoadBytes(level, bytes.data(), bytes.size()));
  ASSERT_EQ(level.Entities().size(), 1u);
  EXPECT_FALSE(static_cast<Goal*>(level.Entities()[0])->soundBuffer);
}

TEST_F(LevelTest, ResetEmptiesEverything) {
  LevelWriter w;
  w.Board(2, 2).Goal(0, 0).File("x", "y");
  w.tileSize = 16.0f;
  ASSERT_TRUE(Load(w));
  level.Reset();
  EXPECT_EQ(level.width, 0);
  EXPECT_EQ(level.height, 0);
  EXPECT_FLOAT_EQ(level.tileSize, 1.0f);
  EXPECT_TRUE(level.walls.empty());
  EXPECT_TRUE(level.Entities().empty());
  EXPECT_TRUE(level.FileNames().empty());
  // The program goes, but the robot stays tied to this level's board and entity list, whose
  // addresses do not change with their contents.
  EXPECT_EQ(level.robot.program, nullptr);
  EXPECT_EQ(level.robot.board, &level);
  EXPECT_EQ(level.robot.entities, &level.Entities());
}

// Each case breaks one thing in a good file; the level keeps what it had.
struct Rejection {
  // Becomes part of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  // A function and not the bytes themselves, so that each file is built when its test runs and not
  // while the table is initialised.
  std::function<std::vector<char>()> bytes;
};

// The cases rely on this layout: records[0] is the native goal, records[1] the scripted entity and
// files[0] a file with one byte of content.
LevelWriter GoodWriter() {
  LevelWriter w;
  w.Board(2, 2).Goal(0, 0).Scripted(1, 1, "m.as", "C").File("m.as", "x");
  return w;
}
std::vector<char> Good() { return GoodWriter().Bytes(); }
// The change is copied into the returned function and applied to a fresh writer on each call, so
// one case cannot affect another.
template <typename F>
std::function<std::vector<char>()> Broken(F change) {
  return [change] {
    LevelWriter w = GoodWriter();
    change(w);
    return w.Bytes();
  };
}

class LevelRejectionTest : public LevelTest, public ::testing::WithParamInterface<Rejection> {};

TEST_P(LevelRejectionTest, LeavesTheCurrentLevelInPlace) {
  LevelWriter current;
  current.Board(3, 5).Goal(1, 1).File("kept.txt", "kept");
  current.tileSize = 24.0f;
  ASSERT_TRUE(Load(current));
  // Kept to show by its address that the entity survives the refused load and is not merely
  // replaced by an equal one.
  Entity* goal = level.Entities()[0];

  const GuardedBytes bytes(GetParam().bytes());
  EXPECT_FALSE(loader.LoadBytes(level, bytes.data, bytes.size));
  EXPECT_EQ(level.width, 5);
  EXPECT_EQ(level.height, 3);
  EXPECT_FLOAT_EQ(level.tileSize, 24.0f);
  ASSERT_EQ(level.Entities().size(), 1u);
  EXPECT_EQ(level.Entities()[0], goal);
  EXPECT_TRUE(level.HasFile("kept.txt"));
  EXPECT_NE(level.robot.program, nullptr);

  // The decoding alone leaves what it was given as it was, and says why.
  const std::vector<char> good = current.Bytes();
  // Filled from the good file first, so that the failed decoding has something to spoil. The
  // broken files start from two wall words and two records, so finding three words and one record
  // afterwards shows that nothing was written over.
  level_source::LevelContent decoded;
  std::string why;
  ASSERT_TRUE(LevelLoader::Decode(good.data(), good.size(), decoded, why)) << why;
  EXPECT_FALSE(LevelLoader::Decode(bytes.data, bytes.size, decoded, why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(decoded.walls.size(), 3u);
  EXPECT_EQ(decoded.otherDimension, 5u);
  EXPECT_EQ(decoded.entities.size(), 1u);
  EXPECT_EQ(decoded.files.size(), 1u);
}

// The long names fill their fields completely, leaving no room for the ending NUL. The counts and
// lengths announce more than the bytes contain. NaN needs its own case because it compares false
// with everything: a check for a tile size of at most 0 would let it pass.
const Rejection kRejections[] = {
    {"Empty", [] { return std::vector<char>(); }},
    {"SeventyBytes", [] { return std::vector<char>(70, 4); }},
    {"HeaderOnly",
     [] {
       std::vector<char> bytes = Good();
       bytes.resize(151);
       return bytes;
     }},
    {"Version3", Broken([](LevelWriter& w) { w.version = 3; })},
    {"Version5", Broken([](LevelWriter& w) { w.version = 5; })},
    {"WallWordsPastTheEnd", Broken([](LevelWriter& w) { w.wallWordCount = 63; })},
    {"EntitiesPastTheEnd", Broken([](LevelWriter& w) { w.entityCount = 127; })},
    {"FilesPastTheEnd", Broken([](LevelWriter& w) { w.fileCount = 127; })},
    {"CutEmbeddedFile", Broken([](LevelWriter& w) { w.files[0].length = 2; })},
    {"LongEmbeddedFile", Broken([](LevelWriter& w) { w.files[0].length = 65535; })},
    {"LastByteMissing",
     [] {
       std::vector<char> bytes = Good();
       // The file is now one byte too short for the embedded file it announces, so the length
       // check has to be exact.
       bytes.pop_back();
       return bytes;
     }},
    {"LevelScriptWithoutNul", Broken([](LevelWriter& w) { w.levelScript = std::string(48, 's'); })},
    {"ProgramWithoutNul", Broken([](LevelWriter& w) { w.program = std::string(72, 'p'); })},
    {"ModuleWithoutNul",
     Broken([](LevelWriter& w) { w.records[1].module = std::string(48, 'm'); })},
    {"KindWithoutNul", Broken([](LevelWriter& w) { w.records[0].module = std::string(48, 'G'); })},
    {"ClassWithoutNul",
     Broken([](LevelWriter& w) { w.records[1].className = std::string(24, 'c'); })},
    {"FileNameWithoutNul", Broken([](LevelWriter& w) { w.files[0].name = std::string(48, 'f'); })},
    {"BitDimensionOver32", Broken([](LevelWriter& w) { w.otherDimension = 33; })},
    // Well-formed bytes, but a board that no play could end.
    {"NoWallWords", Broken([](LevelWriter& w) { w.Board(0, 2); })},
    {"NoBitDimension", Broken([](LevelWriter& w) { w.Board(2, 0); })},
    {"ZeroTileSize", Broken([](LevelWriter& w) { w.tileSize = 0.0f; })},
    {"NegativeTileSize", Broken([](LevelWriter& w) { w.tileSize = -32.0f; })},
    {"NaNTileSize",
     Broken([](LevelWriter& w) { w.tileSize = std::numeric_limits<float>::quiet_NaN(); })},
};

// The last argument names each test after its table entry instead of its index, so a failure shows
// which case broke.
INSTANTIATE_TEST_SUITE_P(BadFiles, LevelRejectionTest, ::testing::ValuesIn(kRejections),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST_F(LevelTest, EdgesThatAreNotFaultsLoad) {
  // A native record's class field is not part of it; 32 cells fill a word.
  LevelWriter w;
  w.Board(2, 32).Goal(0, 0);
  // The name fills its field without a NUL. On a scripted record that rejects the file; on this
  // native goal it must not matter.
  w.records[0].className = std::string(24, 'x');
  // The top bit of the first word is x = 31, the last cell a 32-bit word can hold; one cell more
  // is refused.
  w.walls = {0x80000000u, 0};
  std::vector<char> bytes = w.Bytes();
  bytes.push_back('!');  // bytes after the last file are not looked at
  const GuardedBytes guarded(bytes);
  ASSERT_TRUE(loader.LoadBytes(level, guarded.data, guarded.size));
  EXPECT_TRUE(level.CellBlocked(31, 0));
  EXPECT_FALSE(level.CellBlocked(30, 0));
  EXPECT_EQ(level.Entities().size(), 1u);
}

TEST_F(LevelTest, LoadReadsTheFileFromDisk) {
  LevelWriter w;
  w.Board(2, 7);
  game.directory.Write("Some.lvl", w.Bytes());
  EXPECT_FALSE(loader.Load(level, "Missing.lvl"));
  // The current directory exists but is not a plain file, so it must fail in the same way as a
  // missing one.
  EXPECT_FALSE(loader.Load(level, "."));
  ASSERT_TRUE(loader.Load(level, "Some.lvl"));
  EXPECT_EQ(level.width, 7);

  // Bytes past the last file are not looked at, up to the largest size a level can use;
  // a bigger file is not read at all.
  const std::filesystem::path padded = std::filesystem::current_path() / "Padded.lvl";
  game.directory.Write("Padded.lvl", LevelWriter().Board(2, 5).Bytes());
  // Growing the file adds zero bytes after the level's own data, up to the last size that is still
  // accepted.
  std::filesystem::resize_file(padded, LevelFormat::kLargestUsefulSize);
  ASSERT_TRUE(loader.Load(level, "Padded.lvl"));
  EXPECT_EQ(level.width, 5);
  // One byte over the limit is enough to refuse the file, although the level at its start is
  // unchanged.
  std::filesystem::resize_file(padded, LevelFormat::kLargestUsefulSize + 1);
  EXPECT_FALSE(loader.Load(level, "Padded.lvl"));
  EXPECT_EQ(level.width, 5) << "the level in place stays";
}

}  // namespace
