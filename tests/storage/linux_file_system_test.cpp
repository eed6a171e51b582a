#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "storage/LinuxFileSystem.h"
#include "watch/TempDir.h"

namespace {

constexpr std::size_t kNoLimit = std::size_t{1} << 30;

std::string ReadAll(LinuxFileSystem& files, const std::string& path) {
  std::string text;
  std::string error;
  EXPECT_EQ(files.Read(path, text, error, kNoLimit), FileSystem::ReadStatus::kRead) << error;
  return text;
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The real disk: missing folders made, the file replaced whole with no temporary left, and
// the errors of a path that cannot work.
TEST(LinuxFileSystem, WritesReplacingAndReportsWhatCannotWork) {
  TempDir dir;
  LinuxFileSystem files;
  std::string error;
  const std::string folder = dir / "a/b/kestrunel";
  ASSERT_TRUE(files.MakeFolders(folder, error)) << error;
  ASSERT_TRUE(files.WriteReplacing(folder + "/save.json", "one", error)) << error;
  ASSERT_TRUE(files.WriteReplacing(folder + "/save.json", "two", error)) << error;
  EXPECT_EQ(ReadAll(files, folder + "/save.json"), "two");
  EXPECT_EQ(Names(folder), std::set<std::string>{"save.json"});

  std::string text;
  EXPECT_EQ(files.Read(folder + "/none", text, error, kNoLimit), FileSystem::ReadStatus::kMissing);
  EXPECT_EQ(files.Read(folder, text, error, kNoLimit), FileSystem::ReadStatus::kFailed);
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
  // A folder under a plain file cannot be made, even by root.
  dir.Write("plain");
  EXPECT_EQ(files.Read(dir / "plain/kestrunel/save.json", text, error, kNoLimit),
            FileSystem::ReadStatus::kMissing);
  EXPECT_FALSE(files.MakeFolders(dir / "plain/kestrunel", error));
  EXPECT_NE(error.find(dir / "plain/kestrunel"), std::string::npos) << error;
  EXPECT_FALSE(files.WriteReplacing(dir / "plain/save.json", "x", error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

// Only names of the temporary's pattern for that target go; a link goes without its
// target, a folder of such a name stays.
TEST(LinuxFileSystem, RemoveLeftTemporariesTakesOnlyTheTargetsTemporaries) {
  TempDir dir;
  LinuxFileSystem files;
  const std::string folder = dir / "data";
  std::string error;
  ASSERT_TRUE(files.MakeFolders(folder, error)) << error;
  dir.Write("outside", "theirs");
  dir.Write("data/save.json", "{}");
  dir.Write("data/save.json.tmp-a1b2c3", "{\"cut");
  ASSERT_EQ(symlink((dir / "outside").c_str(), (folder + "/save.json.tmp-zZ9yY8").c_str()), 0);
  ASSERT_EQ(mkdir((folder + "/save.json.tmp-folder").c_str(), 0755), 0);
  dir.Write("data/save.json.tmp-longer1", "kept");
  dir.Write("data/other.json.tmp-a1b2c3", "kept");

  EXPECT_EQ(files.RemoveLeftTemporaries(folder + "/save.json"), 2);
  EXPECT_EQ(Names(folder),
            (std::set<std::string>{"save.json", "save.json.tmp-folder", "save.json.tmp-longer1",
                                   "other.json.tmp-a1b2c3"}));
  EXPECT_EQ(ReadAll(files, dir / "outside"), "theirs");
  EXPECT_EQ(files.RemoveLeftTemporaries(dir / "missing/save.json"), 0);
}

TEST(LinuxFileSystem, ReadStopsAtTheLimit) {
  TempDir dir;
  LinuxFileSystem files;
  dir.Write("f", std::string(100, 'x'));
  std::string text = "left over";
  std::string error;
  EXPECT_EQ(files.Read(dir / "f", text, error, 99), FileSystem::ReadStatus::kTooLarge);
  EXPECT_EQ(text, "");
  EXPECT_EQ(files.Read(dir / "f", text, error, 100), FileSystem::ReadStatus::kRead);
  EXPECT_EQ(text.size(), 100u);
}

// The new contents go to a new file that is then renamed over the target: the old file is
// never opened for writing, and nothing planted in the folder is followed.
TEST(LinuxFileSystem, WriteReplacingWritesANewFileAndFollowsNoLink) {
  TempDir dir;
  LinuxFileSystem files;
  std::string error;
  dir.MakeDir("data");
  dir.Write("outside", "not the game's");
  const std::string save = dir / "data/save.json";
  // Links at the names a temporary might have had, and a folder at another.
  const std::string pid = std::to_string(getpid());
  for (const std::string& name :
       {std::string("save.json.tmp"), "save.json.tmp-" + pid, std::string("save.json.tmp-XXXXXX")})
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "data/" + name).c_str()), 0);
  dir.MakeDir("data/save.json.tmp-1");

  // A second name of the old file still reads the old contents: it was not written over.
  dir.Write("data/save.json", "old");
  ASSERT_EQ(link(save.c_str(), (dir / "old").c_str()), 0);
  ASSERT_TRUE(files.WriteReplacing(save, "new", error)) << error;
  EXPECT_EQ(ReadAll(files, dir / "old"), "old");
  EXPECT_EQ(ReadAll(files, save), "new");

  // save.json itself a link: the link is replaced, what it points to stays.
  ASSERT_EQ(unlink(save.c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside").c_str(), save.c_str()), 0);
  ASSERT_TRUE(files.WriteReplacing(save, "newer", error)) << error;
  struct stat info {};
  ASSERT_EQ(lstat(save.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(ReadAll(files, save), "newer");
  EXPECT_EQ(ReadAll(files, dir / "outside"), "not the game's");
  // Nothing else came or went.
  EXPECT_EQ(Names(dir / "data"),
            (std::set<std::string>{"save.json", "save.json.tmp", "save.json.tmp-" + pid,
                                   "save.json.tmp-XXXXXX", "save.json.tmp-1"}));
}

TEST(LinuxFileSystem, AFailedReplaceLeavesTheTargetAndNoTemporary) {
  TempDir dir;
  LinuxFileSystem files;
  std::string error;
  dir.MakeDir("data");
  // A folder with something in it where the file should be: the rename fails.
  dir.MakeDir("data/save.json");
  dir.Write("data/save.json/inside", "kept");
  EXPECT_FALSE(files.WriteReplacing(dir / "data/save.json", "new", error));
  EXPECT_NE(error.find("cannot replace " + dir / "data/save.json"), std::string::npos) << error;
  EXPECT_EQ(Names(dir / "data"), std::set<std::string>{"save.json"});
  EXPECT_EQ(ReadAll(files, dir / "data/save.json/inside"), "kept");
}

TEST(LinuxFileSystem, RenameNeverReplaces) {
  TempDir dir;
  LinuxFileSystem files;
  std::string error;
  dir.Write("from", "moving");
  dir.Write("file", "there");
  ASSERT_EQ(symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  for (const char* taken : {"file", "link"}) {
    EXPECT_FALSE(files.Rename(dir / "from", dir / taken, error)) << taken;
    EXPECT_NE(error.find("File exists"), std::string::npos) << error;
  }
  EXPECT_EQ(ReadAll(files, dir / "file"), "there");
  EXPECT_EQ(std::filesystem::read_symlink(dir / "link"), dir / "file");
  ASSERT_TRUE(files.Rename(dir / "from", dir / "to", error)) << error;
  EXPECT_EQ(ReadAll(files, dir / "to"), "moving");
  EXPECT_FALSE(files.Exists(dir / "from"));
}

// flock locks belong to one open of the file, so one process shows what two games see.
TEST(LinuxFileSystem, ALockIsRefusedWhileHeldAndNeverTakenThroughALink) {
  TempDir dir;
  LinuxFileSystem files;
  std::string error;
  std::unique_ptr<FileSystem::Lock> first;
  std::unique_ptr<FileSystem::Lock> second;
  ASSERT_EQ(files.TakeLock(dir / "save.lock", first, error), FileSystem::LockStatus::kTaken)
      << error;
  EXPECT_EQ(files.TakeLock(dir / "save.lock", second, error), FileSystem::LockStatus::kRefused);
  EXPECT_EQ(second, nullptr);
  first.reset();
  EXPECT_EQ(files.TakeLock(dir / "save.lock", second, error), FileSystem::LockStatus::kTaken)
      << error;

  // A link, even one to nothing yet, is not followed: nothing is made where it points.
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "planted.lock").c_str()), 0);
  EXPECT_EQ(files.TakeLock(dir / "planted.lock", first, error), FileSystem::LockStatus::kFailed);
  EXPECT_NE(error.find(dir / "planted.lock"), std::string::npos) << error;
  EXPECT_FALSE(files.Exists(dir / "elsewhere"));
}

}  // namespace
