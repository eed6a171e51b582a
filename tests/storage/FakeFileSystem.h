#pragma once
// FileSystem in memory: files by path, folders as a set, locks by path, and switches that
// make the next operations fail the way a full or read-only disk does.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "storage/FileSystem.h"

class FakeFileSystem : public FileSystem {
 public:
  ReadStatus Read(const std::string& path, std::string& contents, std::string& error,
                  std::size_t limit) override {
    if (unreadable.count(path)) {
      error = "cannot open " + path + ": Permission denied";
      return ReadStatus::kFailed;
    }
    const auto found = files.find(path);
    if (found == files.end()) return ReadStatus::kMissing;
    if (found->second.size() > limit) return ReadStatus::kTooLarge;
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
    ++tries;
    if (!writeError.empty()) {
      error = writeError;
      return false;
    }
    if (failWrites) {
      error = "cannot create " + path + ".tmp: Read-only file system";
      return false;
    }
    files[path] = contents;
    ++writes;
    return true;
  }
  bool Exists(const std::string& path) override {
    return files.count(path) > 0 || folders.count(path) > 0 || unreadable.count(path) > 0;
  }
  bool Rename(const std::string& from, const std::string& to, std::string& error) override {
    if (failRenames || Exists(to)) {
      error = "cannot rename " + from + " to " + to +
              (failRenames ? ": Permission denied" : ": File exists");
      return false;
    }
    if (unreadable.erase(from)) {
      unreadable.insert(to);
      return true;
    }
    files[to] = files[from];
    files.erase(from);
    return true;
  }
  LockStatus TakeLock(const std::string& path, std::unique_ptr<Lock>& lock,
                      std::string& error) override {
    if (!lockError.empty()) {
      error = lockError;
      return LockStatus::kFailed;
    }
    if (!locked.insert(path).second) return LockStatus::kRefused;
    lock = std::make_unique<Held>(locked, path);
    return LockStatus::kTaken;
  }

  int RemoveLeftTemporaries(const std::string& path) override {
    int removed = 0;
    const std::string prefix = path + ".tmp-";
    auto it = files.lower_bound(prefix);
    while (it != files.end() && it->first.rfind(prefix, 0) == 0) {
      it = files.erase(it);
      ++removed;
    }
    return removed;
  }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> unreadable;  // there, but every read fails
  std::set<std::string> locked;
  bool failWrites = false;  // no folder can be made, no file written
  std::string writeError;   // when set, every write fails with it (a full disk)
  std::string lockError;    // when set, no lock can be taken
  bool failRenames = false;
  int tries = 0;   // writes asked for
  int writes = 0;  // writes done

 private:
  class Held : public Lock {
   public:
    Held(std::set<std::string>& lockedPaths, std::string heldPath)
        : locked(lockedPaths), path(std::move(heldPath)) {}
    ~Held() override { locked.erase(path); }

   private:
    std::set<std::string>& locked;  // the file system's, which outlives its locks
    std::string path;
  };
};
