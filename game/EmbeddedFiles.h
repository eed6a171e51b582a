#pragma once
// The files a level embeds, by name. Names are kept as written; lookups that find no
// exact match take an entry whose name differs only in letter case, as the script host
// does.

#include <map>
#include <string>
#include <vector>

#include "game/MemoryFile.h"

class EmbeddedFiles {
 public:
  using Bytes = std::map<std::string, std::vector<char>>;

  EmbeddedFiles() = default;
  explicit EmbeddedFiles(Bytes files) : files(std::move(files)) {}

  bool HasFile(const std::string& name) const { return Find(name) != nullptr; }
  // Valid while these files are; an empty stream when there is no such file.
  MemoryFile OpenFile(const std::string& name) const;
  std::vector<std::string> FileNames() const;

 private:
  const std::vector<char>* Find(const std::string& name) const;

  Bytes files;
};
