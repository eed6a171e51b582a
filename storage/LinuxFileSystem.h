#pragma once
#include "storage/FileSystem.h"

// FileSystem on POSIX calls. WriteReplacing writes a temporary file beside the target,
// flushes it to the disk (fsync), renames it over the target and flushes the folder, so
// the rename itself survives a power cut.
class LinuxFileSystem : public FileSystem {
 public:
  ReadStatus Read(const std::string& path, std::string& contents, std::string& error) override;
  bool MakeFolders(const std::string& path, std::string& error) override;
  bool WriteReplacing(const std::string& path, const std::string& contents,
                      std::string& error) override;
  bool Exists(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to, std::string& error) override;
};
