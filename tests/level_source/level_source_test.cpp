// What the game takes from the level tool besides its commands: the faults and embedded
// paths of a source apart, and the safe write of a built level.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level_source/LevelFile.h"
#include "level_source/LevelPack.h"
#include "level_source/LevelSource.h"
#include "tests/watch/TempDir.h"

namespace fs = std::filesystem;
using namespace level_source;
using testing::ElementsAre;

namespace {

constexpr const char* kBoard = "board\n#R.G#\nend\n";

// A file that cannot be opened gives an empty string and no error, so callers compare with text
// that is not empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LevelToolSourceFaults, LineAndMessageApartAndEveryEmbeddedPathNamed) {
  TempDir dir;
  dir.Write("a.as", "void A() {}");
  ASSERT_EQ(mkfifo((dir / "pipe.as").c_str(), 0644), 0);
  LevelContent level;
  SourceError error;
  std::vector<std::string> embedded;

  // Named in order, the missing one and the one after it too.
  ASSERT_TRUE(ParseSource(std::string(kBoard) + "embed a.as from a.as\n", dir.path, level, error,
                          &embedded))
      << error.message;
  EXPECT_EQ(level.files.at(0).bytes, "void A() {}");
  EXPECT_THAT(embedded, ElementsAre(dir / "a.as"));

  // Emptied first, so the list checked below holds only what the second parse adds.
  embedded.clear();
  EXPECT_FALSE(ParseSource(std::string(kBoard) + "embed b.as from missing.as\n", dir.path, level,
                           error, &embedded));
  EXPECT_EQ(error.line, 4);
  EXPECT_EQ(error.message, "cannot read '" + (dir / "missing.as") + "'");
  EXPECT_THAT(embedded, ElementsAre(dir / "missing.as"));

  // A pipe is refused rather than read, which would wait for a writer for ever.
  EXPECT_FALSE(
      ParseSource(std::string(kBoard) + "embed p.as from pipe.as\n", dir.path, level, error));
  EXPECT_EQ(error.line, 4);

  EXPECT_FALSE(ParseSource("board\n#R.G#\n#R#\nend\n", dir.path, level, error));
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.message, "board row is 3 cells long; the first row is 5");
  // The tool's own form joins them.
  std::string text;
  EXPECT_FALSE(ParseSource("board\n#R.G#\n#R#\nend\n", "levels/X.txt", dir.path, level, text));
  EXPECT_EQ(text, "levels/X.txt:3: board row is 3 cells long; the first row is 5");

  std::string readError;
  EXPECT_FALSE(ReadSource(dir / "pipe.as", level, readError));
  EXPECT_EQ(readError, (dir / "pipe.as") + ": cannot read the source");
}

TEST(LevelToolFile, WritesAndReplacesWholeFilesLeavingNothingBehind) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteFileSafely(dir / "a.lvl", "one", true, error)) << error;
  ASSERT_TRUE(WriteFileSafely(dir / "a.lvl", "two", true, error)) << error;
  EXPECT_EQ(ReadAll(dir / "a.lvl"), "two");
  // A false third argument refuses an existing file, where true let "two" replace "one" above.
  EXPECT_FALSE(WriteFileSafely(dir / "a.lvl", "three", false, error));
  EXPECT_EQ(error, (dir / "a.lvl") + ": exists; not overwritten");
  EXPECT_EQ(ReadAll(dir / "a.lvl"), "two");
  std::vector<std::string> names;
  // A temporary file left behind by the two writes or by the refused one would show up here.
  for (const auto& entry : fs::directory_iterator(dir.path))
    names.push_back(entry.path().filename().string());
  EXPECT_THAT(names, ElementsAre("a.lvl"));
}

TEST(LevelToolFile, NeverWritesOverWhatIsNoRegularFile) {
  TempDir dir;
  dir.Write("target.lvl", "kept");
  dir.MakeDir("folder.lvl");
  ASSERT_EQ(symlink((dir / "target.lvl").c_str(), (dir / "link.lvl").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "pipe.lvl").c_str(), 0644), 0);
  for (const char* name : {"folder.lvl", "link.lvl", "pipe.lvl"}) {
    std::string error;
    EXPECT_FALSE(WriteFileSafely(dir / name, "new", true, error)) << name;
    EXPECT_EQ(error, (dir / name) + ": not a regular file; not overwritten");
  }
  // A write through the link would have changed this text; one that replaced the link would fail
  // the next check.
  EXPECT_EQ(ReadAll(dir / "target.lvl"), "kept");
  EXPECT_TRUE(fs::is_symlink(dir / "link.lvl"));
  // The target, folder, link and pipe: a refused write adds no entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 4);
}

}  // namespace
