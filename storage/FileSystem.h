#pragma once
// The few file operations the saved-data store needs, as a seam: LinuxFileSystem on disk,
// an in-memory fake in the tests. Paths are plain strings; errors come back as text that
// names the path and the system's reason. No operation writes through a symbolic link.

#include <cstddef>
#include <memory>
#include <string>

class FileSystem {
 public:
  enum class ReadStatus { kRead, kMissing, kTooLarge, kFailed };
  enum class LockStatus { kTaken, kRefused, kFailed };

  // A lock taken by TakeLock; destroying it lets go.
  class Lock {
   public:
    virtual ~Lock() = default;
  };

  virtual ~FileSystem() = default;

  // The whole file into `contents`. kMissing when nothing is at the path (nor can be, under
  // a plain file); kTooLarge when it holds more than `limit` bytes (none of them read);
  // kFailed (with `error` set) when something is there but cannot be read as a file.
  virtual ReadStatus Read(const std::string& path, std::string& contents, std::string& error,
                          std::size_t limit) = 0;
  // The folder and every missing parent; true when it exists afterwards.
  virtual bool MakeFolders(const std::string& path, std::string& error) = 0;
  // Replaces the file as one step: a reader (or a crash at any moment) sees either the
  // old contents or all of the new ones. A link at the path is replaced, not followed.
  virtual bool WriteReplacing(const std::string& path, const std::string& contents,
                              std::string& error) = 0;
  // Whether anything (a file, a folder, a link) is at the path.
  virtual bool Exists(const std::string& path) = 0;
  // Gives the file a new name; never replaces what is at `to` (fails instead).
  virtual bool Rename(const std::string& from, const std::string& to, std::string& error) = 0;
  // An exclusive advisory lock on the file at `path`, made when missing: kTaken with `lock`
  // set, kRefused while another holder (another game) has it, kFailed with `error` set.
  virtual LockStatus TakeLock(const std::string& path, std::unique_ptr<Lock>& lock,
                              std::string& error) = 0;
  // Removes what a WriteReplacing of `path` left beside it when the program died in the
  // middle of it (files and links of the temporary's pattern; a link goes, never what it
  // points to). Only the holder of the folder's lock may call it: another game's write
  // may be under way. Returns how many went.
  virtual int RemoveLeftTemporaries(const std::string& path) = 0;
};
