#pragma once
#include "storage/FileSystem.h"

// FileSystem on POSIX calls. WriteReplacing is base's SafeWrite (a temporary of a name the
// system picks, fsync, a rename over the target, the folder flushed) with the owner-only
// mode of a new save; Rename is RenameNoReplace. Locks are flock(2) locks, which belong to one
// open of the file: two stores in one process conflict as two games do.
class LinuxFileSystem : public FileSystem {
 public:
  ReadStatus Read(const std::string& path, std::string& contents, std::string& error,
                  std::size_t limit) override;
  bool MakeFolders(const std::string& path, std::string& error) override;
  bool WriteReplacing(const std::string& path, const std::string& contents,
                      std::string& error) override;
  bool Exists(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to, std::string& error) override;
  LockStatus TakeLock(const std::string& path, std::unique_ptr<Lock>& lock,
                      std::string& error) override;
  int RemoveLeftTemporaries(const std::string& path) override;
};
