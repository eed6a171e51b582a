/*
 * Tests saved data from the key-value store down to the real disk. Most tests run SaveStore over a
 * FakeFileSystem, change values, flush, and then read them back through a second store, as a later
 * run of the game would. Warnings are checked through the captured error output, where both the
 * wording and the number of lines matter. The last tests cover the choice of data folder,
 * LinuxFileSystem by itself, and the store on top of it in a temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include "storage/DataFolder.h"
#include "storage/FakeFileSystem.h"
#include "storage/LinuxFileSystem.h"
#include "storage/SaveStore.h"
#include "support/ScriptHarness.h"
#include "watch/TempDir.h"

namespace {

// The path the store builds from the folder "/data" given in the fixture; the two must agree.
const std::string kFile = "/data/save.json";

// Each warning ends in one newline, so this counts warnings.
long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Member order matters: store keeps using files and writes unsaved values when it ends, so files
// must be declared before it and outlive it.
class SaveStoreTest : public ::testing::Test {
 protected:
  // A second store over the same files: what the next run of the game reads.
  std::unique_ptr<SaveStore> Reopen() {
    // Without this the second store would miss changes that are still only in memory.
    store.Flush();
    auto next = std::make_unique<SaveStore>(files, "/data");
    next->Load();
    return next;
  }
  std::string Err() const { return capture.Err(); }

  OutputCapture capture;
  FakeFileSystem files;
  SaveStore store{files, "/data"};
};

TEST_F(SaveStoreTest, EveryKindOfValueAndOddKeysSurviveTheNextRun) {
  // The key with a NUL needs its length of 10 (3 + 1 + 6 characters), or the string would end at
  // "nul". The last key looks like JSON itself and must still be treated as plain text.
  const std::string keys[] = {"",           "plain",
                              "with space", "quote\"back\\slash",
                              "new\nline",  std::string("nul\0inside", 10),
                              "ünïcødé ✓",  "{\"json\": 1}"};
  for (const std::string& key : keys) store.SetString(key, key + " value");
  // Both ends of the 64-bit range must come back exactly. A path through double would fail for
  // INT64_MAX, which rounds up to 2^63.
  store.SetInt("int", INT64_MIN);
  store.SetInt("big", INT64_MAX);
  store.SetFloat("float", 0.1);
  store.SetFloat("whole", 3.0);  // stays a float, not an integer
  store.SetBool("flag", true);
  const auto next = Reopen();
  for (const std::string& key : keys) EXPECT_EQ(next->GetString(key, "-"), key + " value");
  EXPECT_EQ(next->GetInt("int", 0), INT64_MIN);
  EXPECT_EQ(next->GetInt("big", 0), INT64_MAX);
  // Exact equality is intended: the number must be written with enough digits to give back the
  // same double.
  EXPECT_EQ(next->GetFloat("float", 0), 0.1);
  EXPECT_EQ(next->GetFloat("whole", 0), 3.0);
  // 3.0 was stored as a float, so asking for an integer gives the fallback -1.
  EXPECT_EQ(next->GetInt("whole", -1), -1);
  EXPECT_TRUE(next->GetBool("flag", false));
  EXPECT_EQ(Err(), "");
}

TEST_F(SaveStoreTest, AGetOfAnotherKindGivesTheFallback) {
  files.files[kFile] = R"({"s": "7", "i": 7, "f": 7.5, "b": true, "n": null, "a": [1],
                           "huge": 18446744073709551615, "neg": -3})";
  store.Load();
  struct Case {
    const char* key;
    std::string text;
    std::int64_t integer;
    double number;
    bool flag;
  };
  // Each row holds what the four getters return, with "-", -1, -1 and false as fallbacks. An
  // integer can be read as a float, so "i" gives 7 twice, but 7.5 is never cut down to an integer.
  // "huge" is 2^64 - 1, too large for int64, so GetInt falls back while GetFloat gives the nearest
  // double.
  const Case cases[] = {
      {"s", "7", -1, -1, false},
      {"i", "-", 7, 7, false},
      {"f", "-", -1, 7.5, false},
      {"b", "-", -1, -1, true},
      {"n", "-", -1, -1, false},
      {"a", "-", -1, -1, false},
      {"huge", "-", -1, 1.8446744073709552e19, false},
      {"neg", "-", -3, -3, false},
      {"missing", "-", -1, -1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.GetString(c.key, "-"), c.text) << c.key;
    EXPECT_EQ(store.GetInt(c.key, -1), c.integer) << c.key;
    EXPECT_EQ(store.GetFloat(c.key, -1), c.number) << c.key;
    EXPECT_EQ(store.GetBool(c.key, false), c.flag) << c.key;
    // Has asks only whether the key is there, so null and the array count too.
    EXPECT_EQ(store.Has(c.key), std::string(c.key) != "missing") << c.key;
  }
  // What the game does not understand is kept when it writes the file again.
  store.SetInt("i", 8);
  const auto next = Reopen();
  EXPECT_EQ(next->GetInt("i", 0), 8);
  EXPECT_TRUE(next->Has("a"));
  EXPECT_TRUE(next->Has("n"));
}

TEST_F(SaveStoreTest, OnlyAChangeMakesAWriteAndOneFlushWritesOnce) {
  store.Flush();
  // Nothing has changed yet, so no file is made, not even an empty one.
  EXPECT_EQ(files.writes, 0);
  store.SetInt("a", 1);
  store.SetInt("a", 2);
  EXPECT_TRUE(store.Dirty());
  store.Flush();
  store.Flush();
  // Two changes and two flushes make one write: the first flush takes both changes and leaves the
  // store clean for the second.
  EXPECT_EQ(files.writes, 1);
  store.SetInt("a", 2);  // the same value
  store.Remove("nothing");
  store.Flush();
  EXPECT_EQ(files.writes, 1);
  store.SetFloat("a", 2);  // the same number as another kind is a change
  store.Remove("a");
  store.Flush();
  EXPECT_EQ(files.writes, 2);
  // Removing the last key leaves an empty object in the file; the file itself is not deleted.
  EXPECT_EQ(files.files[kFile], "{}\n");
  EXPECT_TRUE(files.folders.count("/data"));  // made before the first write
}

TEST_F(SaveStoreTest, WhatJsonCannotHoldIsRefusedAndChangesNothing) {
  store.SetString("kept", "yes");
  store.Flush();
  // The bytes 0xFF and 0xFE never occur in valid UTF-8, which JSON text requires.
  const std::string bad = "\xff\xfe";
  EXPECT_THROW(store.SetString(bad, "x"), std::invalid_argument);
  EXPECT_THROW(store.SetString("k", bad), std::invalid_argument);
  EXPECT_THROW(store.SetInt(bad, 1), std::invalid_argument);
  // JSON has no way to write NaN or infinity as a number.
  EXPECT_THROW(store.SetFloat("k", std::nan("")), std::invalid_argument);
  EXPECT_THROW(store.SetFloat("k", INFINITY), std::invalid_argument);
  // The check has to come before the value is stored, or a refused call would leave "k" behind or
  // mark the store as changed.
  EXPECT_FALSE(store.Has("k"));
  EXPECT_FALSE(store.Dirty());
  store.SetInt("after", 1);
  EXPECT_EQ(Reopen()->GetString("kept", ""), "yes");
}

TEST_F(SaveStoreTest, ADamagedFileIsSetAsideWithOneWarningAndTheStoreStartsEmpty) {
  // Three kinds of damage: an object cut off in the middle, valid JSON whose top level is not an
  // object, and an empty file.
  for (const std::string& damaged :
       {std::string(R"({"level": 3, "name": "ro)"), std::string("[1, 2]"), std::string("")}) {
    SCOPED_TRACE(damaged);
    // Replaces the whole map, so the copy set aside in the previous round is gone and the count
    // below starts afresh.
    files.files = {{kFile, damaged}};
    capture.Clear();
    store.Load();
    EXPECT_FALSE(store.Has("level"));
    // One file in total means the damaged one was moved, not copied, and nothing new was written
    // in its place.
    ASSERT_EQ(files.files.size(), 1u);
    const auto& [aside, kept] = *files.files.begin();
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(aside.rfind(kFile + ".corrupt-", 0), 0u) << aside;
    EXPECT_EQ(kept, damaged);
    EXPECT_NE(Err().find("Saved data /data/save.json is damaged"), std::string::npos) << Err();
    EXPECT_NE(Err().find("kept as " + aside), std::string::npos) << Err();
    EXPECT_EQ(Lines(Err()), 1);
    EXPECT_TRUE(store.LostOnLoad());
  }
  // Set aside twice in the same second: the second copy does not replace the first.
  files.files.clear();
  files.files[kFile] = "x";
  store.Load();
  files.files[kFile] = "y";
  store.Load();
  EXPECT_EQ(files.files.size(), 2u);
  store.SetInt("level", 4);
  EXPECT_EQ(Reopen()->GetInt("level", 0), 4);
  // A sound file, or none, loses nothing.
  store.Load();
  // The flag describes the latest load only, so a good load clears what an earlier one set.
  EXPECT_FALSE(store.LostOnLoad());
  files.files.clear();
  store.Load();
  EXPECT_FALSE(store.LostOnLoad());
}

TEST_F(SaveStoreTest, AFileThatCanNeitherBeReadNorMovedIsNeverWrittenOver) {
  files.unreadable.insert(kFile);
  // With renames failing too, the file cannot be set aside, so any write would destroy data that
  // may still be good.
  files.failRenames = true;
  store.Load();
  EXPECT_NE(Err().find("cannot be read"), std::string::npos) << Err();
  EXPECT_NE(Err().find("nothing is saved this session"), std::string::npos) << Err();
  store.SetInt("a", 1);
  store.Flush();
  EXPECT_EQ(store.GetInt("a", 0), 1);  // still there for this session
  EXPECT_EQ(files.writes, 0);
  EXPECT_TRUE(files.unreadable.count(kFile));
}

TEST_F(SaveStoreTest, AFolderThatCannotBeWrittenSaysSoOnceAndTheValuesStay) {
  files.failWrites = true;
  for (int i = 0; i < 3; ++i) {
    store.SetInt("a", i);
    // Every round fails, but only the first may print. The store stays dirty, so each flush tries
    // again.
    store.Flush();
  }
  // The folder is made before the file is written, so the reason shown is the one from
  // MakeFolders.
  EXPECT_EQ(Err(),
            "Cannot save data: cannot create the folder /data: Read-only file system; the game "
            "goes on without saving\n");
  EXPECT_EQ(store.GetInt("a", -1), 2);
  files.failWrites = false;
  store.SetInt("b", 1);
  store.Flush();
  EXPECT_EQ(Reopen()->GetInt("a", -1), 2);  // every value, not just the last change
  files.failWrites = true;
  store.SetInt("c", 1);
  store.Flush();
  // The successful write in between ends the first failure, so the next one prints a second line.
  EXPECT_EQ(Lines(Err()), 2);  // a new failure is told again
}

TEST_F(SaveStoreTest, WhatIsStillUnsavedIsWrittenWhenTheStoreEnds) {
  {
    SaveStore last(files, "/data");
    last.SetString("bye", "now");
  }
  // The fixture's own store never changed, so the flush inside Reopen writes nothing over what the
  // ended store left.
  EXPECT_EQ(Reopen()->GetString("bye", ""), "now");
}

TEST(SaveStoreFolder, WithoutAFolderTheStoreWorksInMemoryAndSaysSo) {
  OutputCapture capture;
  FakeFileSystem files;
  // An empty folder name means that there is nowhere to save; values then last only as long as the
  // store.
  SaveStore store(files, "");
  store.Load();
  store.SetInt("a", 1);
  store.Flush();
  EXPECT_EQ(store.GetInt("a", 0), 1);
  EXPECT_EQ(files.writes, 0);
  EXPECT_NE(capture.Err().find("No folder for saved data"), std::string::npos);
}

TEST(DataFolder, OwnVariableThenXdgThenHome) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    std::string folder;
  };
  // An empty variable counts as unset, and a relative XDG path is passed over in favour of the
  // home folder. The own variable is used as it is, while the others get "kestrunel" appended.
  // With nothing set the result is empty, which SaveStore takes as memory only.
  const Case cases[] = {
      {"/tmp/own", "/x", "/h", "/tmp/own"},
      {nullptr, "/x", "/h", "/x/kestrunel"},
      {"", "/x", "/h", "/x/kestrunel"},
      {nullptr, "relative", "/h", "/h/.local/share/kestrunel"},
      {nullptr, nullptr, "/h", "/h/.local/share/kestrunel"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The lookup is passed in, so the test does not touch the real environment. A null return
    // means that the variable is unset.
    const std::string folder = DataFolder([&](const char* name) -> const char* {
      const std::string n = name;
      return n == "KESTRUNEL_DATA_DIR" ? c.own : n == "XDG_DATA_HOME" ? c.xdg : c.home;
    });
    EXPECT_EQ(folder, c.folder);
  }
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
  std::string text;
  EXPECT_EQ(files.Read(folder + "/save.json", text, error), FileSystem::ReadStatus::kRead);
  EXPECT_EQ(text, "two");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) ++entries, (void)entry;
  // Two writes must leave one entry; a leftover temporary file would make it two.
  EXPECT_EQ(entries, 1);

  EXPECT_EQ(files.Read(folder + "/none", text, error), FileSystem::ReadStatus::kMissing);
  // A folder exists but has no contents to read, so it is a failure and not kMissing.
  EXPECT_EQ(files.Read(folder, text, error), FileSystem::ReadStatus::kFailed);
  EXPECT_NE(error.find("not a plain file"), std::string::npos) << error;
  // A folder under a plain file cannot be made, even by root.
  dir.Write("plain");
  // A path that runs through a plain file cannot exist, so reading it counts as missing and not as
  // an error.
  EXPECT_EQ(files.Read(dir / "plain/kestrunel/save.json", text, error),
            FileSystem::ReadStatus::kMissing);
  EXPECT_FALSE(files.MakeFolders(dir / "plain/kestrunel", error));
  EXPECT_NE(error.find(dir / "plain/kestrunel"), std::string::npos) << error;
  EXPECT_FALSE(files.WriteReplacing(dir / "plain/save.json", "x", error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
}

// The store on the real disk, as the game runs it: a file cut in half by a crash is set
// aside, and the next run reads what was written after it.
TEST(SaveStoreOnDisk, AHalfFileIsSetAsideAndTheNextRunReadsTheNewOne) {
  OutputCapture capture;
  TempDir dir;
  LinuxFileSystem files;
  const std::string folder = dir / "data";
  {
    SaveStore store(files, folder);
    store.Load();
    store.SetString("name", "robot");
    store.SetInt("level", 5);
  }
  std::string whole;
  std::string error;
  ASSERT_EQ(files.Read(folder + "/save.json", whole, error), FileSystem::ReadStatus::kRead);
  // The temporary stream closes at the end of this statement, so the cut file is on disk before
  // the next store loads it.
  std::ofstream(folder + "/save.json", std::ios::trunc) << whole.substr(0, whole.size() / 2);
  {
    SaveStore store(files, folder);
    store.Load();
    EXPECT_FALSE(store.Has("name"));
    // Written when the scope ends, to the name that setting the damaged file aside has freed.
    store.SetInt("level", 1);
  }
  SaveStore store(files, folder);
  store.Load();
  EXPECT_EQ(store.GetInt("level", 0), 1);
  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    asides += entry.path().filename().string().rfind("save.json.corrupt-", 0) == 0;
  EXPECT_EQ(asides, 1);
  // One warning across all three runs: the first finds no file and the third a sound one, so both
  // stay silent.
  EXPECT_EQ(Lines(capture.Err()), 1) << capture.Err();
}

}  // namespace
