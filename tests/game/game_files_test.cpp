// The game state kept in step with its working folder while it runs: game scripts that
// appear, fail, come back or go away, the level file in play rewritten, and level
// sources built into their levels. The watcher's reports are handed in by hand and the
// grace period runs on the test's clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/GameState.h"
#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"
#include "tests/game/GameStateFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr Timespan kGrace = ScriptFolder::kGracePeriod;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameFilesTest : public GameStateTest {
 protected:
  bool Loaded(const std::string& path) { return game.Scripts().Modules().IsLoaded(path); }
  void Remove(const std::string& name) { fs::remove_all(game.directory.path / name); }
  // The clock moved on, and the frame's update that counts the grace period.
  void Later(Timespan span) {
    clock->Advance(span);
    state->Update(kStep);
  }
  std::size_t FaultsOf(const std::string& file) {
    std::size_t n = 0;
    for (const FaultLog::Fault& fault : game.Scripts().Faults().Faults())
      n += fault.file == file ? 1 : 0;
    return n;
  }
};

TEST_F(GameFilesTest, ANewGameScriptOrOneWhoseBuildFailedIsBuiltOnItsSave) {
  game.directory.Write("Game/broken.as", "void OnLoad( {");
  WriteLevel("Tutorial1.lvl", Board());
  Enter();
  ASSERT_FALSE(Loaded("Game/broken.as"));

  game.directory.Write("Game/sub/new.as", "void OnLoad() { println('new loaded'); }");
  EXPECT_TRUE(state->FileChanged("Game/sub/new.as"));
  EXPECT_EQ(Count(game.Out(), "new loaded\n"), 1u);
  // Running now: its next save is the caller's reload, however it is spelled.
  EXPECT_FALSE(state->FileChanged("./Game/sub/new.as"));
  EXPECT_EQ(Count(game.Out(), "new loaded\n"), 1u);

  // Tried on every save until it builds.
  EXPECT_TRUE(state->FileChanged("Game/broken.as"));
  EXPECT_FALSE(Loaded("Game/broken.as"));
  game.directory.Write("Game/broken.as", "void OnLoad() { println('fixed'); }");
  EXPECT_TRUE(state->FileChanged("Game/broken.as"));
  EXPECT_EQ(Count(game.Out(), "fixed\n"), 1u);
  EXPECT_EQ(FaultsOf("Game/broken.as"), 0u);

  game.directory.Write("Game/notes.txt", "void OnLoad() { println('not a script'); }");
  game.directory.Write("Other/x.as", "void OnLoad() { println('not a game script'); }");
  game.directory.Write("Game.as", "void OnLoad() { println('not in the folder'); }");
  for (const char* path : {"Game/notes.txt", "Other/x.as", "Game.as", "Game/absent.as"}) {
    EXPECT_FALSE(state->FileChanged(path)) << path;
    EXPECT_FALSE(Loaded(path)) << path;
  }
  EXPECT_EQ(Count(game.Out(), "not "), 0u);

  // Leaving unloads the scripts built since entry as well.
  game.app.States().SetState(nullptr, false);
  EXPECT_FALSE(Loaded("Game/sub/new.as"));
  EXPECT_FALSE(Loaded("Game/broken.as"));
}

// A game script the game cannot read is said once, at start and on its saves, as the
// check says it, to standard error and to the panel; the others load all the same. Too
// large a file, a pipe or a link to nothing is unreadable for everyone; a mode that
// forbids reading, for all but root.
TEST_F(GameFilesTest, AGameScriptThatCannotBeReadIsSaidOnce) {
  game.directory.Write("Game/fine.as", "void OnLoad() { println('fine loaded'); }");
  std::vector<std::string> unreadable = {"Game/huge.as"};
  game.directory.Write("Game/huge.as", "void OnLoad() { println('huge loaded'); }");
  // Sparse: over the library's int count of a section's bytes, with nothing written.
  fs::resize_file(game.directory.path / "Game/huge.as", (std::uintmax_t{1} << 31) + 1);
  game.directory.Write("Game/locked.as", "void OnLoad() { println('locked loaded'); }");
  fs::permissions(game.directory.path / "Game/locked.as", fs::perms::none);
  if (geteuid() != 0) unreadable.push_back("Game/locked.as");
  // Neither is a plain file, whoever runs the game: no script can be read from them.
  ASSERT_EQ(mkfifo((game.directory.path / "Game/pipe.as").c_str(), 0644), 0);
  fs::create_directories(game.directory.path / "Game/sub");
  fs::create_symlink("nowhere.as", game.directory.path / "Game/sub/dangling.as");
  unreadable.insert(unreadable.end(), {"Game/pipe.as", "Game/sub/dangling.as"});
  WriteLevel("Tutorial1.lvl", Board());
  Enter();
  EXPECT_EQ(Count(game.Out(), "fine loaded\n"), 1u);
  EXPECT_EQ(Count(game.Out(), "huge loaded"), 0u);

  for (const std::string& file : unreadable) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(Loaded(file));
    state->FileChanged(file);  // a save that is still unreadable
    const std::string line = file + ": The file cannot be read\n";
    EXPECT_EQ(Count(game.Err(), line), 1u) << game.Err();
    ASSERT_EQ(FaultsOf(file), 1u);
  }
  // Readable again: built, and what was said of it goes; so it does when the file goes.
  game.directory.Write("Game/huge.as", "void OnLoad() { println('huge loaded'); }");
  EXPECT_TRUE(state->FileChanged("Game/huge.as"));
  EXPECT_EQ(Count(game.Out(), "huge loaded\n"), 1u);
  EXPECT_EQ(FaultsOf("Game/huge.as"), 0u);
  Remove("Game/pipe.as");
  state->FileRemoved("Game/pipe.as");
  Later(kGrace);
  EXPECT_EQ(FaultsOf("Game/pipe.as"), 0u);
}

TEST_F(GameFilesTest, AScriptAwayForTheGracePeriodIsUnloadedWithItsHooksAndOneLine) {
  game.directory.Write("Game/listener.as", kListenerScript);
  // A goal out of reach: the level stays in play, where keys are taken.
  WriteLevel("Tutorial1.lvl", Board().Goal(0, 0));
  Enter();
  Type("1");
  Beat();
  ASSERT_EQ(Count(game.Out(), "command 1 FULL_FORWARD\n"), 1u);
  game.capture.Clear();

  Remove("Game/listener.as");
  state->FileRemoved("Game/listener.as");
  Later(kGrace - Timespan(1));
  EXPECT_TRUE(Loaded("Game/listener.as"));
  Later(Timespan(1));
  EXPECT_FALSE(Loaded("Game/listener.as"));
  EXPECT_EQ(game.Err(), "Game/listener.as was removed; its script is unloaded\n");
  Type("1");
  Beat();
  EXPECT_EQ(Count(game.Out(), "command"), 0u);
  Later(kSecond);
  EXPECT_EQ(Count(game.Err(), "was removed"), 1u);
  EXPECT_FALSE(Inspect().GameScripts().Waiting());

  // Put back later, it is a new script again.
  game.directory.Write("Game/listener.as", kListenerScript);
  EXPECT_TRUE(state->FileChanged("Game/listener.as"));
  Type("0");
  Beat();
  EXPECT_EQ(Count(game.Out(), "command 0 STOP\n"), 1u);
}

TEST_F(GameFilesTest, AScriptBackWithinTheGracePeriodStays) {
  const std::string script = "int n = 0; void OnLoad() { println('kept loaded'); }";
  game.directory.Write("Game/kept.as", script);
  WriteLevel("Tutorial1.lvl", Board());
  Enter();

  // Saved again within the period: the caller reloads it.
  Remove("Game/kept.as");
  state->FileRemoved("Game/kept.as");
  Later(kGrace / 2);
  game.directory.Write("Game/kept.as", script);
  EXPECT_FALSE(state->FileChanged("Game/kept.as"));
  EXPECT_FALSE(Inspect().GameScripts().Waiting());
  Later(kGrace);
  EXPECT_TRUE(Loaded("Game/kept.as"));

  // There again without a save being reported (renamed back).
  const fs::path file = game.directory.path / "Game/kept.as";
  fs::rename(file, game.directory.path / "Game/kept.as~");
  state->FileRemoved("Game/kept.as");
  fs::rename(game.directory.path / "Game/kept.as~", file);
  Later(kGrace);
  EXPECT_TRUE(Loaded("Game/kept.as"));

  // Each report starts the period anew.
  Remove("Game/kept.as");
  state->FileRemoved("Game/kept.as");
  Later(kGrace * 3 / 5);
  state->FileRemoved("Game/kept.as");
  Later(kGrace * 3 / 5);
  EXPECT_TRUE(Loaded("Game/kept.as"));
  EXPECT_EQ(Count(game.Err(), "was removed"), 0u);
  Later(kGrace * 2 / 5);
  EXPECT_FALSE(Loaded("Game/kept.as"));
  EXPECT_EQ(Count(game.Out(), "kept loaded\n"), 1u);
}

TEST_F(GameFilesTest, AFolderTakesItsScriptsAlongAndScriptsFromElsewhereGoToo) {
  game.directory.Write("Game/sub/a.as", "void A() {}");
  game.directory.Write("Game/sub/b.as", "void B() {}");
  game.directory.Write("Game/top.as", "void Top() {}");
  game.directory.Write("Game/bad.as", "void Bad( {");
  game.directory.Write("extra.as", "void Extra() {}");
  WriteLevel("Tutorial1.lvl", Board());
  Enter();
  ASSERT_TRUE(game.Scripts().LoadFromFile("extra.as"));
  ASSERT_GT(FaultsOf("Game/bad.as"), 0u);
  game.capture.Clear();

  fs::create_directories(game.directory.path / "Moved");
  fs::rename(game.directory.path / "Game/sub", game.directory.path / "Moved/sub");
  for (const char* name : {"extra.as", "Game/bad.as"}) Remove(name);
  for (const char* path : {"Game/sub", "extra.as", "Game/bad.as", "Game/never.as"})
    state->FileRemoved(path);
  Later(kGrace);

  EXPECT_FALSE(Loaded("Game/sub/a.as"));
  EXPECT_FALSE(Loaded("Game/sub/b.as"));
  EXPECT_FALSE(Loaded("extra.as"));
  EXPECT_TRUE(Loaded("Game/top.as"));
  EXPECT_THAT(Inspect().GameScripts().Files(),
              testing::ElementsAre(testing::Property(&ScriptName::Shown, "Game/top.as")));
  // Nothing ran, so nothing is said; what the broken file showed goes with it.
  EXPECT_EQ(FaultsOf("Game/bad.as"), 0u);
  const std::string err = game.Err();
  EXPECT_EQ(Count(err, "was removed; its script is unloaded\n"), 3u) << err;
  for (const char* name : {"Game/sub/a.as was", "Game/sub/b.as was", "extra.as was"})
    EXPECT_EQ(Count(err, name), 1u) << err;
}

// The level still holds the entities of a script unloaded under it: the game goes on
// stepping, drawing and loading levels.
TEST_F(GameFilesTest, AScriptWhoseEntitiesAreInPlayIsUnloadedUnderThem) {
  game.directory.Write("Game/thing.as", R"(
    class Thing : ScriptEntity {
      void Tick(const Timespan&in) { println("thing ticks"); }
      void Draw(sf::Renderer@ r) {}
    }
  )");
  WriteLevel("Tutorial1.lvl", Board().Scripted(1, 1, "Game/thing.as", "Thing").Goal(5, 5));
  Enter();
  ASSERT_EQ(state->CurrentLevel().Entities().size(), 2u);
  Remove("Game/thing.as");
  state->FileRemoved("Game/thing.as");
  Later(kGrace);
  ASSERT_FALSE(Loaded("Game/thing.as"));
  state->Tick(kStep);
  state->Update(kStep);
  state->Draw(&target);
  state->LoadLevel("Tutorial1.lvl");
  state->Tick(kStep);
  state->Draw(&target);
  EXPECT_EQ(state->LevelPath(), "Tutorial1.lvl");
}

TEST_F(GameFilesTest, TheLevelFileInPlayRewrittenIsLoadedAgain) {
  WriteLevel("Tutorial1.lvl", Board());
  WriteLevel("Other.lvl", Board().Board(2, 3));
  Enter();
  ASSERT_EQ(state->CurrentLevel().width, 10);

  WriteLevel("Tutorial1.lvl", Board().Board(4, 6));
  EXPECT_TRUE(state->FileChanged("./Tutorial1.lvl"));
  EXPECT_EQ(state->CurrentLevel().width, 6);
  EXPECT_FALSE(state->FileChanged("Other.lvl"));
  EXPECT_EQ(state->CurrentLevel().width, 6);

  // A file that is no level: reported, and the level stays.
  game.directory.Write("Tutorial1.lvl", "not a level");
  EXPECT_TRUE(state->FileChanged("Tutorial1.lvl"));
  EXPECT_EQ(state->CurrentLevel().width, 6);
  EXPECT_EQ(state->LevelPath(), "Tutorial1.lvl");

  // However a script spelled it.
  state->LoadLevel("./Other.lvl");
  ASSERT_EQ(state->CurrentLevel().width, 3);
  WriteLevel("Other.lvl", Board().Board(2, 5));
  EXPECT_TRUE(state->FileChanged("Other.lvl"));
  EXPECT_EQ(state->CurrentLevel().width, 5);
}

std::string Source(const std::string& row) {
  const std::string wall(row.size(), '#');
  return "script probe.as\nrobot heading east\nboard\n" + wall + "\n" + row + "\n" + wall +
         "\nend\nembed probe.as from probe.as\n";
}

TEST_F(GameFilesTest, ASavedLevelSourceOrAFileItEmbedsBuildsItsLevel) {
  WriteLevel("Tutorial1.lvl", Board());
  game.directory.Write("levels/Small.txt", Source("#R.G#"));
  game.directory.Write("levels/probe.as",
                       "void OnLoad() { println('probe v1'); } void OnReload() {}");
  Enter();
  EXPECT_FALSE(fs::exists(game.directory.path / "Small.lvl")) << "nothing is built at entry";

  // Known from entry on: the embedded file saved builds the source that embeds it.
  EXPECT_TRUE(state->FileChanged("levels/probe.as"));
  level_source::LevelContent expected;
  std::string error;
  ASSERT_TRUE(level_source::ReadSource("levels/Small.txt", expected, error)) << error;
  EXPECT_EQ(ReadAll(game.directory.path / "Small.lvl"), level_source::Encode(expected));
  state->LoadLevel("Small.lvl");
  ASSERT_EQ(state->CurrentLevel().width, 5);
  EXPECT_EQ(Count(game.Out(), "probe v1\n"), 1u);

  // The level file is written; the watcher's report of it loads it again.
  game.directory.Write("levels/Small.txt", Source("#R...G#"));
  EXPECT_TRUE(state->FileChanged("levels/Small.txt"));
  EXPECT_EQ(state->CurrentLevel().width, 5);
  EXPECT_TRUE(state->FileChanged("Small.lvl"));
  EXPECT_EQ(state->CurrentLevel().width, 7);

  // A fault is said as a compile error is, and every time it is saved; the level file
  // and the level stay.
  const std::string built = ReadAll(game.directory.path / "Small.lvl");
  game.directory.Write("levels/Small.txt", "board\n#R.G#\n#R#\nend\n");
  game.capture.Clear();
  EXPECT_TRUE(state->FileChanged("levels/Small.txt"));
  EXPECT_TRUE(state->FileChanged("levels/Small.txt"));
  EXPECT_EQ(game.Err(),
            "levels/Small.txt:3: board row is 3 cells long; the first row is 5\n"
            "levels/Small.txt:3: board row is 3 cells long; the first row is 5\n");
  EXPECT_EQ(FaultsOf("levels/Small.txt"), 1u);
  EXPECT_EQ(ReadAll(game.directory.path / "Small.lvl"), built);
  EXPECT_EQ(state->CurrentLevel().width, 7);
  // The next good build takes it off the error panel.
  game.directory.Write("levels/Small.txt", Source("#RG#"));
  EXPECT_TRUE(state->FileChanged("levels/Small.txt"));
  EXPECT_EQ(FaultsOf("levels/Small.txt"), 0u);
  EXPECT_NE(ReadAll(game.directory.path / "Small.lvl"), built);

  // A new source is built on its first save; only sources directly in levels/ count.
  game.directory.Write("levels/New.txt", Source("#RG#"));
  game.directory.Write("levels/sub/Deep.txt", Source("#RG#"));
  EXPECT_TRUE(state->FileChanged("levels/New.txt"));
  EXPECT_TRUE(fs::is_regular_file(game.directory.path / "New.lvl"));
  EXPECT_FALSE(state->FileChanged("levels/sub/Deep.txt"));
  EXPECT_FALSE(fs::exists(game.directory.path / "Deep.lvl"));
}

TEST_F(GameFilesTest, ALevelNameThatIsNoRegularFileIsNeverWrittenOver) {
  WriteLevel("Tutorial1.lvl", Board());
  game.directory.Write("levels/Linked.txt", "board\n#R.G#\nend\n");
  game.directory.Write("target", "kept");
  ASSERT_EQ(symlink("target", (game.directory.path / "Linked.lvl").c_str()), 0);
  Enter();
  game.capture.Clear();
  EXPECT_TRUE(state->FileChanged("levels/Linked.txt"));
  EXPECT_EQ(game.Err(), "levels/Linked.txt: Linked.lvl: not a regular file; not overwritten\n");
  EXPECT_TRUE(fs::is_symlink(game.directory.path / "Linked.lvl"));
  EXPECT_EQ(ReadAll(game.directory.path / "target"), "kept");
}

}  // namespace
