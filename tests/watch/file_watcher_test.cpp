/*
 * Checks the queueing rules of the watcher with scripted sources in place of a real file system.
 * Each test fills a fake's batches or removals, then polls and compares the path handed out. A
 * poll both asks the sources and takes one path from a queue, so the order of the calls decides
 * which batch is in play.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeChangeSource.h"
#include "watch/FileWatcher.h"

namespace {

struct FileWatcherTest : testing::Test {
  FakeChangeSource& AddFake() {
    auto source = std::make_unique<FakeChangeSource>();
    // Taken before the move, since `source` can't be relied on afterwards; the watcher holds the
    // fake from then on.
    FakeChangeSource& fake = *source;
    watcher.AddSource(std::move(source));
    return fake;
  }

  FileWatcher watcher;
  std::string path = "untouched";
};

TEST_F(FileWatcherTest, NothingWaitingLeavesThePathAlone) {
  EXPECT_FALSE(watcher.Poll(path));
  FakeChangeSource& fake = AddFake();
  EXPECT_FALSE(watcher.Poll(path));
  EXPECT_EQ(path, "untouched");
  EXPECT_EQ(fake.polls, 1);
}

TEST_F(FileWatcherTest, OnePathPerPollFirstInFirstOutEachQueuedOnce) {
  FakeChangeSource& fake = AddFake();
  fake.batches = {{"a", "b", "a"}, {"b", "c", "a"}};

  ASSERT_TRUE(watcher.Poll(path));
  EXPECT_EQ(path, "a");
  // "b" still waits, so only "c" and the handed-out "a" join it.
  ASSERT_TRUE(watcher.Poll(path));
  EXPECT_EQ(path, "b");
  ASSERT_TRUE(watcher.Poll(path));
  EXPECT_EQ(path, "c");
  ASSERT_TRUE(watcher.Poll(path));
  EXPECT_EQ(path, "a");
  EXPECT_FALSE(watcher.Poll(path));
  EXPECT_EQ(path, "a");
}

TEST_F(FileWatcherTest, EverySourceAskedInOrderOnEveryPoll) {
  FakeChangeSource& first = AddFake();
  FakeChangeSource& second = AddFake();
  first.batches = {{"x"}};
  second.batches = {{"y", "x"}};

  ASSERT_TRUE(watcher.Poll(path));
  EXPECT_EQ(path, "x");
  ASSERT_TRUE(watcher.Poll(path));
  EXPECT_EQ(path, "y");
  // The second poll asked both sources though "y" was still waiting, hence three polls each.
  EXPECT_FALSE(watcher.Poll(path));
  EXPECT_EQ(first.polls, 3);
  EXPECT_EQ(second.polls, 3);
}

TEST_F(FileWatcherTest, RemovalsQueuedOnceAndTakenBackByALaterWrite) {
  FakeChangeSource& fake = AddFake();
  fake.removals = {{"a", "b", "a"}, {"c"}, {"w"}};
  fake.batches = {{"w"}, {"c", "b"}};

  ASSERT_TRUE(watcher.PollRemoved(path));
  EXPECT_EQ(path, "a");
  // "b" still waited and "c" came in this poll: both were written again after it.
  EXPECT_FALSE(watcher.PollRemoved(path));
  // A write still waiting stays when the file goes afterwards.
  ASSERT_TRUE(watcher.PollRemoved(path));
  EXPECT_EQ(path, "w");
  // The writes collected during the PollRemoved calls kept their order: "w" from the first, "c"
  // and "b" from the second.
  for (const char* expected : {"w", "c", "b"}) {
    ASSERT_TRUE(watcher.Poll(path));
    EXPECT_EQ(path, expected);
  }
  EXPECT_FALSE(watcher.Poll(path));
  EXPECT_FALSE(watcher.PollRemoved(path));
}

}  // namespace
