#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Log.h"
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

class SaveStoreTest : public ::testing::Test {
 protected:
  // A second store over the same files: what the next run of the game reads, once this
  // one has ended (its lock with it).
  std::unique_ptr<SaveStore> Reopen() {
    store.Flush();
    files.locked.clear();
    auto next = std::make_unique<SaveStore>(files, "/data");
    next->Load();
    return next;
  }
  std::string Err() const { return capture.Err(); }
  // Frames of `step` each, flushing as the main loop does.
  void Frames(int count, Timespan step) {
    for (int i = 0; i < count; ++i) {
      now += step;
      store.Flush();
    }
  }

  OutputCapture capture;
  FakeFileSystem files;
  Timestamp now = Timestamp() + Timespan(1000000000000);
  SaveStore store{files, "/data"};
  const int clockSet = (store.SetClock([this] { return now; }), 0);
};

const Timespan kFrame(16000000);
const Timespan kSecond(1000000000);

// A nesting of arrays `depth` deep (the object of the file is one level more).
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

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
  for (const std::string& damaged :
       {std::string(R"({"level": 3, "name": "ro)"), std::string("[1, 2]"), std::string("")}) {
    SCOPED_TRACE(damaged);
    files.files = {{kFile, damaged}};
    capture.Clear();
    store.Load();
    EXPECT_FALSE(store.Has("level"));
    ASSERT_EQ(files.files.size(), 1u);
    const auto& [aside, kept] = *files.files.begin();
    EXPECT_EQ(aside.rfind(kFile + ".corrupt-", 0), 0u) << aside;
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(Err().rfind(aside + ": save.json is damaged", 0), 0u) << Err();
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

// A full disk: the values stay dirty, are tried again after a back-off that grows (not on
// every frame), sooner after a new change, and reach the disk once it works; each of
// failing and working again is said once.
TEST_F(SaveStoreTest, AFailedWriteIsTriedAgainWithABackOffUntilItGetsThrough) {
  files.writeError = "cannot write /data/save.json.tmp-a1b2c3: No space left on device";
  store.SetInt("a", 1);
  store.Flush();
  EXPECT_EQ(files.tries, 1);
  EXPECT_TRUE(store.Dirty());
  EXPECT_EQ(Err(),
            "/data/save.json: Cannot save data: cannot write /data/save.json.tmp-a1b2c3: No "
            "space left on device; the game goes on without saving and tries again\n");
  Frames(50, kFrame);  // 0.8 s
  EXPECT_EQ(files.tries, 1);
  Frames(20, kFrame);  // past 1 s: tried again without a change
  EXPECT_EQ(files.tries, 2);
  Frames(100, kFrame);  // the next wait is 2 s
  EXPECT_EQ(files.tries, 2);
  Frames(30, kFrame);
  EXPECT_EQ(files.tries, 3);
  Frames(70, kFrame);  // 1.1 s into a 4 s wait: a change is tried after a second
  store.SetInt("a", 2);
  store.Flush();
  EXPECT_EQ(files.tries, 4);
  for (int i = 0; i < 20; ++i) {  // a change each frame is not a write each frame
    store.SetInt("frame", i);
    Frames(1, kFrame);
  }
  EXPECT_EQ(files.tries, 4);
  EXPECT_EQ(Lines(Err()), 1);

  files.writeError.clear();
  Frames(70, kFrame);
  EXPECT_EQ(files.tries, 5);
  EXPECT_FALSE(store.Dirty());
  EXPECT_EQ(Err().substr(Err().find('\n') + 1),
            "/data/save.json: saved again; every value is on disk\n");
  const auto next = Reopen();
  EXPECT_EQ(next->GetInt("a", 0), 2);
  EXPECT_EQ(next->GetInt("frame", 0), 19);

  // A new failure is told again, and the back-off starts over at a second.
  files.writeError = "cannot create /data/save.json.tmp-q1: Read-only file system";
  store.SetInt("a", 3);
  store.Flush();
  Frames(70, kFrame);
  EXPECT_EQ(files.tries, 7);
  EXPECT_EQ(Lines(Err()), 3);
  EXPECT_NE(Err().find("Read-only file system; the game goes on"), std::string::npos);
}

// Closing ignores the back-off: a value set while the disk was full is written when the
// disk works again by the time the game ends; a disk that never works is not told twice.
TEST_F(SaveStoreTest, TheEndOfTheStoreTriesWhatIsUnsavedWhateverTheBackOff) {
  {
    SaveStore last(files, "/data");
    last.SetClock([this] { return now; });
    files.writeError = "cannot flush /data/save.json.tmp-x: Input/output error";
    last.SetString("bye", "now");
    last.Flush();
    files.writeError.clear();
  }
  EXPECT_EQ(Reopen()->GetString("bye", ""), "now");
  capture.Clear();
  files.writeError = "cannot write /data/save.json.tmp-y: No space left on device";
  store.SetInt("never", 1);
  store.Flush();
  const int tries = files.tries;
  store.Close();
  EXPECT_EQ(files.tries, tries + 1);
  EXPECT_EQ(Lines(Err()), 1) << Err();
  EXPECT_TRUE(store.Dirty());
  // Without a try before it, the last one says what is lost.
  SaveStore other(files, "/other");
  other.SetInt("x", 1);
  capture.Clear();
  other.Close();
  EXPECT_NE(Err().find("what changed since the last save is lost"), std::string::npos) << Err();
}

// The problem route (the game's fault log and panel) hears each trouble once, with the
// file it is about, and that a write works again; standard error then hears only the
// line that says so, since the route writes the problems itself.
TEST_F(SaveStoreTest, TroubleGoesToTheProblemRouteOnceWithItsFile) {
  struct Route : ProblemRoute {
    void Problem(const std::string& file, int line, const std::string& message) override {
      told.push_back("problem " + file + (line ? ":" + std::to_string(line) : "") + ": " + message);
    }
    void Resolved(const std::string& file) override { told.push_back("resolved " + file); }
    ~Route() override { Log::Route(nullptr); }
    std::vector<std::string> told;
  } route;
  const std::vector<std::string>& told = route.told;
  Log::Route(&route);
  files.files[kFile] = "[1]";
  store.Load();
  ASSERT_EQ(told.size(), 1u);
  const std::string aside = files.files.begin()->first;
  EXPECT_EQ(told[0].rfind("problem " + aside + ": save.json is damaged (not a JSON object)", 0), 0u)
      << told[0];
  files.writeError = "cannot write: No space left on device";
  for (int i = 0; i < 10; ++i) {
    store.SetInt("a", i);
    Frames(10, kSecond);
  }
  files.writeError.clear();
  Frames(40, kSecond);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[1].rfind("problem /data/save.json: Cannot save data: cannot write", 0), 0u);
  EXPECT_EQ(told[2], "resolved /data/save.json");
  EXPECT_EQ(Err(), "/data/save.json: saved again; every value is on disk\n");
}

// What the file may hold is bounded, so a hand-written or planted file cannot make the
// game parse, keep or write without limit: past the bounds it is damaged, set aside whole
// in one line, and the next write is as small as the new values.
TEST_F(SaveStoreTest, AFileTooDeepOrTooLargeIsDamagedAndSetAside) {
  const std::string big(SaveStore::kMaxFileBytes, ' ');
  struct Case {
    std::string text;
    std::string why;
  };
  const Case cases[] = {
      {"{\"deep\": " + Nested(SaveStore::kMaxDepth) + "}", "nested deeper than 64 levels"},
      {"{\"deep\": " + Nested(30000) + "}", "nested deeper than 64 levels"},
      {Nested(100000), "nested deeper than 64 levels"},
      {"{\"a\": 1}" + big, "larger than 4 MiB"},
      // Fits as written, not as the game writes it (two more bytes a member).
      {"{" + std::string("\"a\":1,", 0) +
           [] {
             std::string members;
             for (std::size_t i = 0; members.size() < SaveStore::kMaxFileBytes - 100; ++i)
               members += "\"" + std::to_string(i) + "\":0,";
             return members;
           }() +
           "\"end\":0}",
       "larger than 4 MiB as the game writes it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why + " at " + std::to_string(c.text.size()) + " bytes");
    files.files = {{kFile, c.text}};
    capture.Clear();
    store.Load();
    EXPECT_TRUE(store.LostOnLoad());
    ASSERT_EQ(files.files.size(), 1u);
    EXPECT_EQ(files.files.begin()->second, c.text);
    EXPECT_NE(Err().find("save.json is damaged (" + c.why + ")"), std::string::npos) << Err();
    EXPECT_EQ(Lines(Err()), 1);
    EXPECT_LT(Err().size(), 300u);
    store.SetInt("after", 1);
    store.Flush();
    EXPECT_EQ(files.files[kFile], "{\n  \"after\": 1\n}\n");
  }
}

// Within the bounds an unknown deep entry is kept, and written on one line: the file grows
// with the data, not with the depth.
TEST_F(SaveStoreTest, AnUnknownEntryAtTheDepthLimitIsKeptAndWrittenOnOneLine) {
  const std::string deep = Nested(SaveStore::kMaxDepth - 1);
  files.files[kFile] = "{\"deep\":\n" + deep + ", \"n\": {\"x\": [1, 2]}}";
  store.Load();
  EXPECT_FALSE(store.LostOnLoad());
  store.SetInt("a", 1);
  const auto next = Reopen();
  EXPECT_FALSE(next->LostOnLoad());
  EXPECT_EQ(files.files[kFile],
            "{\n  \"a\": 1,\n  \"deep\": " + deep + ",\n  \"n\": {\"x\":[1,2]}\n}\n");
}

// The store never writes a file the next run would refuse: a value that would pass the
// limit is refused and changes nothing; up to the limit everything loads back.
TEST_F(SaveStoreTest, AValueThatWouldMakeTheFileTooLargeToLoadIsRefused) {
  // "{\n", "  \"k\": \"", the text, "\"\n", "}\n": 14 bytes around it.
  const std::size_t fits = SaveStore::kMaxFileBytes - 14;
  EXPECT_THROW(store.SetString("k", std::string(fits + 1, 'x')), std::invalid_argument);
  EXPECT_FALSE(store.Has("k"));
  EXPECT_FALSE(store.Dirty());
  store.SetString("k", std::string(fits, 'x'));
  store.Flush();
  EXPECT_EQ(files.files[kFile].size(), SaveStore::kMaxFileBytes);
  EXPECT_THROW(store.SetInt("more", 1), std::invalid_argument);
  // Escapes count as they are written: a quote takes two bytes.
  EXPECT_THROW(store.SetString("k", std::string(fits / 2 + 1, '"')), std::invalid_argument);
  EXPECT_EQ(store.GetString("k", "").size(), fits);
  store.SetString("k", std::string(fits / 2, '"'));  // as large as before: fits
  store.SetString("k", std::string(fits / 4, '"'));
  store.SetInt("more", 1);
  store.Remove("more");
  const auto next = Reopen();
  EXPECT_FALSE(next->LostOnLoad());
  EXPECT_EQ(next->GetString("k", "").size(), fits / 4);
  EXPECT_EQ(Err(), "");
}

// Two games on one folder: the second reads what is saved but writes nothing, so it
// cannot drop the first one's values, and says so once. The lock goes with its store.
// A write cut short by a crash leaves its temporary; the next game to hold the folder
// removes it, a game that only reads leaves alone what may be the holder's write.
TEST_F(SaveStoreTest, TheHolderOfTheFolderRemovesLeftTemporariesAndOnlyItDoes) {
  files.files[std::string(kFile) + ".tmp-a1b2c3"] = "{\"cut";
  files.files["/data/other.tmp-a1b2c3"] = "kept";
  store.Load();
  EXPECT_EQ(files.files.count(std::string(kFile) + ".tmp-a1b2c3"), 0u);
  EXPECT_EQ(files.files.count("/data/other.tmp-a1b2c3"), 1u);

  files.files[std::string(kFile) + ".tmp-d4e5f6"] = "{\"under way";
  SaveStore second(files, "/data");
  second.Load();
  ASSERT_TRUE(second.ReadOnly());
  EXPECT_EQ(files.files.count(std::string(kFile) + ".tmp-d4e5f6"), 1u);
}

TEST_F(SaveStoreTest, ASecondStoreOnTheFolderReadsButNeverWrites) {
  store.Load();
  store.SetInt("first", 1);
  store.Flush();
  SaveStore second(files, "/data");
  second.Load();
  EXPECT_TRUE(second.ReadOnly());
  EXPECT_EQ(second.GetInt("first", 0), 1);
  EXPECT_EQ(Err(),
            "/data/save.json: another running game holds the saved data in this folder; this "
            "game reads it, but its changes will not be kept\n");
  const int writes = files.writes;
  second.SetInt("first", 99);
  second.SetInt("second", 2);
  second.Flush();
  second.Close();
  second.Load();  // loading again does not say it again
  EXPECT_EQ(files.writes, writes);
  EXPECT_EQ(Lines(Err()), 1);
  store.SetInt("later", 3);
  store.Flush();
  EXPECT_EQ(files.writes, writes + 1);
  EXPECT_EQ(files.files[kFile], "{\n  \"first\": 1,\n  \"later\": 3\n}\n");
  {
    SaveStore damaged(files, "/data");  // a damaged file another game holds stays put
    files.files[kFile] = "x";
    damaged.Load();
    EXPECT_EQ(files.files.size(), 1u);
    EXPECT_TRUE(damaged.LostOnLoad());
  }

  // The lock goes with its store: the next one on the folder writes.
  FakeFileSystem other;
  auto holder = std::make_unique<SaveStore>(other, "/data");
  holder->Load();
  holder.reset();
  SaveStore next(other, "/data");
  next.Load();
  EXPECT_FALSE(next.ReadOnly());
}

// A folder where no lock can be made is still written, with one line that says the
// second-game protection is off.
TEST_F(SaveStoreTest, WithoutALockTheStoreStillWritesAndSaysSoOnce) {
  files.lockError = "cannot open /data/save.lock: Too many levels of symbolic links";
  store.Load();
  store.SetInt("a", 1);
  store.Flush();
  store.Load();
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(Err(),
            "/data/save.lock: cannot lock the saved data (cannot open /data/save.lock: Too many "
            "levels of symbolic links); a second game started on this folder could overwrite "
            "it\n");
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
  ASSERT_EQ(files.Read(folder + "/save.json", whole, error, SaveStore::kMaxFileBytes),
            FileSystem::ReadStatus::kRead);
  std::ofstream(folder + "/save.json", std::ios::trunc) << whole.substr(0, whole.size() / 2);
  {
    SaveStore store(files, folder);
    store.Load();
    EXPECT_FALSE(store.Has("name"));
    store.SetInt("level", 1);
  }
  SaveStore store(files, folder);
  store.Load();
  EXPECT_EQ(store.GetInt("level", 0), 1);
  int asides = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    asides += entry.path().filename().string().rfind("save.json.corrupt-", 0) == 0;
  EXPECT_EQ(asides, 1);
  EXPECT_EQ(Lines(capture.Err()), 1) << capture.Err();
}

// Two games on one real folder, seen as two stores in one process (flock locks belong to
// one open of the file): the second one's whole-file write never drops the first's values.
TEST(SaveStoreOnDisk, TheSecondGameOnAFolderKeepsTheFirstOnesValues) {
  OutputCapture capture;
  TempDir dir;
  LinuxFileSystem files;
  const std::string folder = dir / "data";
  {
    SaveStore first(files, folder);
    first.Load();
    first.SetInt("first", 1);
    first.Flush();
    {
      SaveStore second(files, folder);
      second.Load();
      EXPECT_EQ(second.GetInt("first", 0), 1);
      second.SetInt("second", 2);
      first.SetInt("later", 3);
      first.Flush();
      second.Flush();
    }
    EXPECT_NE(capture.Err().find("another running game holds the saved data"), std::string::npos)
        << capture.Err();
  }
  SaveStore next(files, folder);
  next.Load();
  EXPECT_FALSE(next.ReadOnly());
  EXPECT_EQ(next.GetInt("first", 0), 1);
  EXPECT_EQ(next.GetInt("later", 0), 3);
  EXPECT_FALSE(next.Has("second"));
  EXPECT_EQ(Lines(capture.Err()), 1) << capture.Err();
}

// A write the disk refuses (here a folder in the way of the rename) is written once the
// way is clear, at the latest when the store ends.
TEST(SaveStoreOnDisk, AWriteThatFailedIsOnDiskWhenTheStoreEnds) {
  OutputCapture capture;
  TempDir dir;
  LinuxFileSystem files;
  const std::string folder = dir / "data";
  {
    SaveStore store(files, folder);
    store.Load();
    dir.MakeDir("data/save.json");
    dir.Write("data/save.json/in-the-way");
    store.SetInt("level", 7);
    store.Flush();
    EXPECT_TRUE(store.Dirty());
    std::filesystem::remove_all(folder + "/save.json");
  }
  SaveStore store(files, folder);
  store.Load();
  EXPECT_EQ(store.GetInt("level", 0), 7);
  EXPECT_NE(capture.Err().find("Cannot save data: cannot replace"), std::string::npos)
      << capture.Err();
  EXPECT_NE(capture.Err().find("saved again"), std::string::npos) << capture.Err();
  EXPECT_EQ(Lines(capture.Err()), 2) << capture.Err();
}

}  // namespace
