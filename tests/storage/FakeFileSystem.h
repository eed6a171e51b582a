/*
 * Lets storage tests run without a disk and bring about its failures by hand. The data and
 * switches are public, so a test sets them before a call and inspects them after it. Paths are
 * plain strings compared exactly, and a write does not need its folder to exist.
 */
#pragma once
// FileSystem in memory: files by path, folders as a set, and switches that make the next
// operations fail the way a full or read-only disk does.

#include <map>
#include <set>
#include <string>

#include "storage/FileSystem.h"

class FakeFileSystem : public FileSystem {
 public:
  ReadStatus Read(const std::string& path, std::string& contents, std::string& error) override {
    // Checked before files, so a path listed in both still fails. The contents argument is set
    // only when the result is kRead.
    if (unreadable.count(path)) {
      error = "cannot open " + path + ": Permission denied";
      return ReadStatus::kFailed;
    }
    const auto found = files.find(path);
    if (found == files.end()) return ReadStatus::kMissing;
    contents = found->second;
    return ReadStatus::kRead;
  }
  bool MakeFolders(const std::string& path, std::string& error) override {
    if (failWrites) {
      error = "cannot create the folder " + path + ": Read-only file system";
      return false;
    }
    folders.insert(path);
    return true;
  }
  bool WriteReplacing(const std::string& path, const std::string& contents,
                      std::string& error) override {
    if (failWrites) {
      error = "cannot create " + path + ".tmp: Read-only file system";
      return false;
    }
    files[path] = contents;
    // Counts only writes that succeed, which lets a test tell a skipped flush from a real one.
    ++writes;
    return true;
  }
  bool Exists(const std::string& path) override {
    return files.count(path) > 0 || folders.count(path) > 0 || unreadable.count(path) > 0;
  }
  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    if (failRenames) {
      error = "cannot rename " + from + " to " + to + ": Permission denied";
      return false;
    }
    // An unreadable path has no contents to move, only its mark, which passes to the new name.
    if (unreadable.erase(from)) {
      unreadable.insert(to);
      return true;
    }
    files[to] = files[from];
    files.erase(from);
    return true;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> unreadable;  // there, but every read fails
  bool failWrites = false;
  bool failRenames = false;
  int writes = 0;
};
