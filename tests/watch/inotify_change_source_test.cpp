#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "watch/ChangeSourceImpl.h"
#include "watch/FileWatcher.h"

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAre;

constexpr auto kDeadline = std::chrono::seconds(5);

struct InotifyChangeSourceTest : testing::Test {
  // Delivery is asynchronous in principle: to show that something was not
  // reported, write a sentinel file after it and collect everything handed
  // out until the sentinel arrives.
  // `root` is where the watched root lies within `dir`, if not at its top.
  std::vector<std::string> ReportedUntilSentinel(const std::string& root = "") {
    const std::string sentinel = "sentinel-" + std::to_string(++sentinels);
    dir.Write(root + sentinel);
    std::vector<std::string> reported;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    std::string path;
    while (std::chrono::steady_clock::now() < end) {
      if (!watcher.Poll(path)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (path == sentinel) return reported;
      reported.push_back(path);
    }
    ADD_FAILURE() << sentinel << " was never reported";
    return reported;
  }

  // The same for removals: a directory made and removed again is the sentinel, so that
  // nothing is added to what ReportedUntilSentinel sees.
  std::vector<std::string> RemovedUntilSentinel() {
    const std::string sentinel = "gone-" + std::to_string(++sentinels);
    dir.MakeDir(sentinel);
    EXPECT_EQ(rmdir((dir / sentinel).c_str()), 0);
    std::vector<std::string> removed;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    std::string path;
    while (std::chrono::steady_clock::now() < end) {
      if (!watcher.PollRemoved(path)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (path == sentinel) return removed;
      removed.push_back(path);
    }
    ADD_FAILURE() << sentinel << " was never reported removed";
    return removed;
  }

  TempDir dir;
  FileWatcher watcher;
  int sentinels = 0;
};

TEST_F(InotifyChangeSourceTest, WriteInPlaceReportedOnceWhenClosed) {
  watcher.Watch(dir.path);
  const int fd = open((dir / "a.as").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "one", 3), 3);
  EXPECT_THAT(ReportedUntilSentinel(), IsEmpty()) << "reported while still being written";
  ASSERT_EQ(write(fd, "two", 3), 3);
  close(fd);
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("a.as"));
  EXPECT_THAT(ReportedUntilSentinel(), IsEmpty());
}

TEST_F(InotifyChangeSourceTest, SafeSaveRenamedOverReportedUnderTheRealName) {
  dir.MakeDir("Game");
  dir.Write("Game/b.as", "old");
  watcher.Watch(dir.path);
  dir.Write("Game/b.as.tmp", "new");
  ASSERT_EQ(rename((dir / "Game/b.as.tmp").c_str(), (dir / "Game/b.as").c_str()), 0);
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("Game/b.as"));
}

TEST_F(InotifyChangeSourceTest, EachFileQueuedOnceAndHandedOutInOrder) {
  watcher.Watch(dir.path);
  dir.Write("a");
  dir.Write("b");
  dir.Write("a");
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("a", "b"));
  dir.Write("a");
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("a")) << "a file written again after it was "
                                                            "handed out is reported again";
}

TEST_F(InotifyChangeSourceTest, DirectoriesAndFilesGoneAgainNotReported) {
  dir.MakeDir("old");
  watcher.Watch(dir.path);
  dir.MakeDir("made");
  ASSERT_EQ(rename((dir / "old").c_str(), (dir / "renamed").c_str()), 0);
  dir.Write("deleted");
  ASSERT_EQ(unlink((dir / "deleted").c_str()), 0);
  dir.Write("now-a-directory");
  ASSERT_EQ(unlink((dir / "now-a-directory").c_str()), 0);
  dir.MakeDir("now-a-directory");
  EXPECT_THAT(ReportedUntilSentinel(), IsEmpty());
}

TEST_F(InotifyChangeSourceTest, NewSubdirectoriesWatchedIncludingFilesWrittenAtOnce) {
  watcher.Watch(dir.path);
  // Written before the source has seen the directories at all.
  dir.MakeDir("new");
  dir.Write("new/a.as");
  dir.MakeDir("new/deep");
  dir.MakeDir("new/deep/er");
  dir.Write("new/deep/er/b.as");
  EXPECT_THAT(ReportedUntilSentinel(), UnorderedElementsAre("new/a.as", "new/deep/er/b.as"));
  dir.Write("new/deep/er/b.as");
  dir.MakeDir("new/deep/er/later");
  dir.Write("new/deep/er/later/c.as");
  EXPECT_THAT(ReportedUntilSentinel(),
              UnorderedElementsAre("new/deep/er/b.as", "new/deep/er/later/c.as"));
}

TEST_F(InotifyChangeSourceTest, MovedDirectoriesReportedUnderTheirNewNameOnly) {
  TempDir outside;
  dir.MakeDir("d1");
  dir.Write("d1/kept");
  watcher.Watch(dir.path);

  ASSERT_EQ(rename((dir / "d1").c_str(), (dir / "d2").c_str()), 0);
  dir.Write("d2/f");
  const std::vector<std::string> afterRename = ReportedUntilSentinel();
  EXPECT_THAT(afterRename, Contains("d2/f"));
  EXPECT_THAT(afterRename, Not(Contains("d1/f")));

  // Moved out of the tree, with a new directory of the same name in its place:
  // writes in the old one must not surface under the new one's name.
  ASSERT_EQ(rename((dir / "d2").c_str(), (outside / "d2").c_str()), 0);
  dir.MakeDir("d2");
  dir.Write("d2/f");
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("d2/f"));
  outside.Write("d2/f");
  EXPECT_THAT(ReportedUntilSentinel(), IsEmpty());
}

TEST_F(InotifyChangeSourceTest, FilesDeletedOrMovedAwayReportedRemovedInOrder) {
  TempDir outside;
  dir.MakeDir("Game");
  for (const char* name : {"a.as", "Game/b.as", "c.as", "kept.as"}) dir.Write(name);
  watcher.Watch(dir.path);
  ASSERT_EQ(unlink((dir / "a.as").c_str()), 0);
  ASSERT_EQ(rename((dir / "Game/b.as").c_str(), (outside / "b.as").c_str()), 0);
  ASSERT_EQ(rename((dir / "c.as").c_str(), (dir / "Game/c.as").c_str()), 0);
  EXPECT_THAT(RemovedUntilSentinel(), ElementsAre("a.as", "Game/b.as", "c.as"));
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("Game/c.as"));
  EXPECT_THAT(RemovedUntilSentinel(), IsEmpty());
}

// Editors that keep a backup move the old file aside, write the new one and delete the
// backup: the file was never gone for whoever polls after the save.
TEST_F(InotifyChangeSourceTest, SaveThatMovesTheOldFileAsideIsAWriteOnly) {
  dir.Write("b.as", "old");
  watcher.Watch(dir.path);
  ASSERT_EQ(rename((dir / "b.as").c_str(), (dir / "b.as~").c_str()), 0);
  dir.Write("b.as", "new");
  ASSERT_EQ(unlink((dir / "b.as~").c_str()), 0);
  EXPECT_THAT(RemovedUntilSentinel(), ElementsAre("b.as~"));
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("b.as"));
}

TEST_F(InotifyChangeSourceTest, DirectoriesMovedAwayOrDeletedReportedByTheirName) {
  TempDir outside;
  dir.MakeDir("moved");
  dir.Write("moved/x.as");
  dir.MakeDir("deleted");
  dir.Write("deleted/y.as");
  watcher.Watch(dir.path);
  ASSERT_EQ(rename((dir / "moved").c_str(), (outside / "moved").c_str()), 0);
  ASSERT_EQ(unlink((dir / "deleted/y.as").c_str()), 0);
  ASSERT_EQ(rmdir((dir / "deleted").c_str()), 0);
  EXPECT_THAT(RemovedUntilSentinel(), ElementsAre("moved", "deleted/y.as", "deleted"));
  // The folder moved away is no longer watched.
  ASSERT_EQ(unlink((outside / "moved/x.as").c_str()), 0);
  EXPECT_THAT(RemovedUntilSentinel(), IsEmpty());
}

TEST_F(InotifyChangeSourceTest, LinkBackUpTheTreeWatchedOnce) {
  dir.MakeDir("sub");
  ASSERT_EQ(symlink("..", (dir / "sub/up").c_str()), 0);
  watcher.Watch(dir.path);
  dir.Write("sub/a");
  dir.Write("b");
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("sub/a", "b"));
}

// A link from inside the tree to a directory above the root (or to "/") would watch
// everything around it, at start and in a folder moved in later.
TEST_F(InotifyChangeSourceTest, LinksAboveTheRootAreNotWatched) {
  dir.MakeDir("root");
  dir.MakeDir("root/sub");
  ASSERT_EQ(symlink(dir.path.c_str(), (dir / "root/sub/up").c_str()), 0);
  ASSERT_EQ(symlink("/", (dir / "root/sub/top").c_str()), 0);
  watcher.Watch(dir / "root");
  dir.MakeDir("incoming");
  ASSERT_EQ(symlink(dir.path.c_str(), (dir / "incoming/up").c_str()), 0);
  ASSERT_EQ(rename((dir / "incoming").c_str(), (dir / "root/incoming").c_str()), 0);
  dir.Write("outside");
  dir.Write("root/sub/a");
  EXPECT_THAT(ReportedUntilSentinel("root/"), ElementsAre("sub/a"));
}

TEST_F(InotifyChangeSourceTest, QueueOverflowSurvived) {
  int limit = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> limit;
  if (limit <= 0 || limit > 200000) GTEST_SKIP() << "inotify queue limit " << limit;
  watcher.Watch(dir.path);

  // The system merges an event only with an identical last one, so alternate
  // two files to fill the queue.
  for (int i = 0; i < limit + 100; ++i) {
    const int fd = open((dir / (i % 2 ? "a" : "b")).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  // Its creation is lost with the full queue; the directory must still be found.
  dir.MakeDir("late");
  std::string path;
  watcher.Poll(path);
  dir.Write("late/x.as");
  dir.Write("a");
  EXPECT_THAT(ReportedUntilSentinel(), testing::IsSupersetOf({"late/x.as", "a"}));
}

TEST_F(InotifyChangeSourceTest, DotRootReportsPathsWithoutDot) {
  dir.MakeDir("Game");
  dir.MakeDir("Game/sub");
  ScopedChdir inside(dir.path);
  watcher.Watch(".");
  dir.Write("Game/sub/x.as");
  dir.Write("top.as");
  EXPECT_THAT(ReportedUntilSentinel(), ElementsAre("Game/sub/x.as", "top.as"));
}

struct UnopenableRoot {
  const char* relative;
  int error;
};

TEST(InotifyChangeSourceErrorTest, RootThatCannotBeOpenedPrintsTheSystemsMessage) {
  TempDir dir;
  dir.Write("file");
  for (const UnopenableRoot& root : {UnopenableRoot{"missing", ENOENT}, {"file", ENOTDIR}}) {
    testing::internal::CaptureStderr();
    ChangeSourceImpl source(dir / root.relative);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(strerror(root.error)) + "\n");
    dir.Write("file");
    dir.Write("gone");
    ASSERT_EQ(unlink((dir / "gone").c_str()), 0);
    FileWatcher::Queues queues;
    source.Poll(queues);
    EXPECT_THAT(queues.written, IsEmpty()) << root.relative;
    EXPECT_THAT(queues.removed, IsEmpty()) << root.relative;
  }
}

}  // namespace
