#pragma once
// A scratch directory for tests that work with real files, removed with
// everything in it at the end.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/kestrunel-watch-XXXXXX";
    if (mkdtemp(name)) path = name;
    EXPECT_FALSE(path.empty()) << "mkdtemp failed";
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string operator/(const std::string& relative) const { return path + "/" + relative; }

  // Writes a whole file the ordinary way: open, write, close.
  void Write(const std::string& relative, const std::string& text = "x") const {
    const int fd = open((*this / relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << relative;
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  void MakeDir(const std::string& relative) const {
    ASSERT_EQ(mkdir((*this / relative).c_str(), 0755), 0) << relative;
  }

  std::string path;
};

// Runs a test body inside a directory and goes back afterwards.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir) : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedChdir() { std::filesystem::current_path(previous); }

 private:
  std::filesystem::path previous;
};
