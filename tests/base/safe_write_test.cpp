// The one safe write on a real folder: what reaches the disk, what is followed (nothing),
// what is refused, and what a failure leaves (the old file, no temporary).

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/SafeWrite.h"
#include "watch/TempDir.h"

namespace {

// The files and folders flushed while `recording`, by inode: fsync is taken over for this
// test program (and passed on), since nothing on disk shows whether a flush happened.
bool recording = false;
std::vector<ino_t> flushed;

}  // namespace

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  struct stat info {};
  if (recording && fstat(fd, &info) == 0) flushed.push_back(info.st_ino);
  return real(fd);
}

namespace {

using Step = SafeWriteError::Step;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

ino_t Inode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

unsigned Mode(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// A new file, flushed with its folder; a second write makes a new file again (a second
// name of the old one still reads the old bytes), and the mode is the one asked for.
TEST(SafeWrite, WritesANewFileFlushedWithItsFolder) {
  TempDir dir;
  const std::string target = dir / "a.lvl";
  SafeWriteError error;
  recording = true;
  flushed.clear();
  ASSERT_TRUE(SafeWrite(target, "one", SafeWriteOptions{}, error)) << error.Text();
  recording = false;
  EXPECT_EQ(ReadAll(target), "one");
  EXPECT_EQ(Mode(target), 0600u);
  EXPECT_EQ(flushed, (std::vector<ino_t>{Inode(target), Inode(dir.path)}));

  ASSERT_EQ(link(target.c_str(), (dir / "old").c_str()), 0);
  const mode_t mask = umask(027);
  SafeWriteOptions shared;
  shared.mode = 0666;
  shared.lessUmask = true;
  const bool wrote = SafeWrite(target, "two", shared, error);
  umask(mask);
  ASSERT_TRUE(wrote) << error.Text();
  EXPECT_EQ(ReadAll(target), "two");
  EXPECT_EQ(ReadAll(dir / "old"), "one");
  EXPECT_EQ(Mode(target), 0640u);
  EXPECT_EQ(Names(dir.path), (std::set<std::string>{"a.lvl", "old"}));
}

// What is at the target decides, never what a link there points to.
TEST(SafeWrite, WhatIsAtTheTargetIsReplacedOrRefusedButNeverFollowed) {
  struct Case {
    const char* what;
    bool replace;
    bool onlyOverRegular;
    Step refused;  // kNone: written
  };
  const Case cases[] = {
      {"link", true, false, Step::kNone},          {"link", true, true, Step::kNotRegular},
      {"link", false, false, Step::kExists},       {"dangling link", false, false, Step::kExists},
      {"dangling link", true, false, Step::kNone}, {"file", false, false, Step::kExists},
      {"file", false, true, Step::kExists},        {"pipe", true, true, Step::kNotRegular},
      {"nothing", false, true, Step::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.replace ? " replace" : " no-replace") +
                 (c.onlyOverRegular ? " only-over-regular" : ""));
    TempDir dir;
    dir.Write("outside", "not ours");
    const std::string target = dir / "target";
    const std::string what = c.what;
    int made = 0;
    if (what == "link") made = symlink((dir / "outside").c_str(), target.c_str());
    if (what == "dangling link") made = symlink((dir / "none").c_str(), target.c_str());
    if (what == "pipe") made = mkfifo(target.c_str(), 0644);
    ASSERT_EQ(made, 0);
    if (what == "file") dir.Write("target", "old");
    const std::set<std::string> before = Names(dir.path);

    SafeWriteOptions options;
    options.replace = c.replace;
    options.onlyOverRegular = c.onlyOverRegular;
    SafeWriteError error;
    const bool wrote = SafeWrite(target, "new", options, error);
    EXPECT_EQ(ReadAll(dir / "outside"), "not ours");
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
    if (c.refused == Step::kNone) {
      ASSERT_TRUE(wrote) << error.Text();
      EXPECT_FALSE(std::filesystem::is_symlink(target));
      EXPECT_EQ(ReadAll(target), "new");
      EXPECT_EQ(Names(dir.path), (std::set<std::string>{"outside", "target"}));
    } else {
      EXPECT_FALSE(wrote);
      EXPECT_EQ(error.step, c.refused);
      EXPECT_EQ(error.path, target);
      EXPECT_EQ(Names(dir.path), before);
      if (what == "file") {
        EXPECT_EQ(ReadAll(target), "old");
      }
      if (what == "link") {
        EXPECT_TRUE(std::filesystem::is_symlink(target));
      }
    }
  }
}

// A write that fails at any step keeps the old file whole and leaves no temporary.
TEST(SafeWrite, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  dir.Write("save.json", "old");
  SafeWriteError error;

  // Past the largest file the process may write: the write itself fails half-way.
  struct rlimit limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  struct rlimit small = limit;
  small.rlim_cur = 4;
  const auto signalWas = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool wrote = SafeWrite(dir / "save.json", "longer than four", SafeWriteOptions{}, error);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, signalWas);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(error.step, Step::kWrite);
  EXPECT_EQ(error.Text().rfind("cannot write " + dir / "save.json.tmp-", 0), 0u) << error.Text();
  EXPECT_NE(error.Text().find("File too large"), std::string::npos) << error.Text();

  // A folder with something in it where the file is to go: the rename fails.
  dir.MakeDir("full");
  dir.Write("full/inside", "kept");
  EXPECT_FALSE(SafeWrite(dir / "full", "new", SafeWriteOptions{}, error));
  EXPECT_EQ(error.step, Step::kReplace);
  EXPECT_EQ(error.path, dir / "full");

  // No folder to make the temporary in.
  EXPECT_FALSE(SafeWrite(dir / "missing/save.json", "new", SafeWriteOptions{}, error));
  EXPECT_EQ(error.step, Step::kCreate);
  EXPECT_NE(error.Text().find("No such file or directory"), std::string::npos) << error.Text();

  EXPECT_EQ(ReadAll(dir / "save.json"), "old");
  EXPECT_EQ(ReadAll(dir / "full/inside"), "kept");
  EXPECT_EQ(Names(dir.path), (std::set<std::string>{"save.json", "full"}));
}

}  // namespace
