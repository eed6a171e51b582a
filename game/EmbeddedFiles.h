#pragma once
// The files a level embeds, by name. Names are kept as written; lookups that find no
// exact match take an entry whose name differs only in letter case, as the script host
// does.

#include <map>
#include <string>
#include <vector>

#include "game/MemoryFile.h"
#include "level_source/LevelPack.h"

class EmbeddedFiles {
 public:
  EmbeddedFiles() = default;
  // The files of a decoded level, their bytes moved in; a later file of a name replaces
  // the earlier one.
  explicit EmbeddedFiles(std::vector<level_source::EmbeddedFile> decoded);

  bool HasFile(const std::string& name) const { return Find(name) != nullptr; }
  // Valid while these files are; an empty stream when there is no such file.
  MemoryFile OpenFile(const std::string& name) const;
  std::vector<std::string> FileNames() const;

 private:
  const std::string* Find(const std::string& name) const;

  std::map<std::string, std::string> files;
};
