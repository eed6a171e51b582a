#pragma once
// The few file operations the saved-data store needs, as a seam: LinuxFileSystem on disk,
// an in-memory fake in the tests. Paths are plain strings; errors come back as text that
// names the path and the system's reason.

#include <string>

class FileSystem {
 public:
  enum class ReadStatus { kRead, kMissing, kFailed };

  virtual ~FileSystem() = default;

  // The whole file into `contents`. kMissing when nothing is at the path (nor can be, under
  // a plain file); kFailed (with
  // `error` set) when something is there but cannot be read as a file.
  virtual ReadStatus Read(const std::string& path, std::string& contents, std::string& error) = 0;
  // The folder and every missing parent; true when it exists afterwards.
  virtual bool MakeFolders(const std::string& path, std::string& error) = 0;
  // Replaces the file as one step: a reader (or a crash at any moment) sees either the
  // old contents or all of the new ones.
  virtual bool WriteReplacing(const std::string& path, const std::string& contents,
                              std::string& error) = 0;
  // Whether anything (a file, a folder) is at the path.
  virtual bool Exists(const std::string& path) = 0;
  virtual bool Rename(const std::string& from, const std::string& to, std::string& error) = 0;
};
