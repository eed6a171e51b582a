/*
 * Keeps a level's embedded files in a map sorted by name and hands out streams over their bytes.
 * Checking for a file and opening it share one lookup, so both agree on which entry a name means.
 */
#include "game/EmbeddedFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

EmbeddedFiles::EmbeddedFiles(std::vector<level_source::EmbeddedFile> decoded) {
  for (level_source::EmbeddedFile& file : decoded) files[file.name] = std::move(file.bytes);
}

const std::string* EmbeddedFiles::Find(const std::string& name) const {
  const auto exact = files.find(name);
  if (exact != files.end()) return &exact->second;
  // Where several names differ only in case, the map's order decides: with "A.as" and "a.as" held,
  // "A.AS" finds "A.as".
  for (const auto& file : files)
    if (SameIgnoringCase(file.first, name)) return &file.second;
  return nullptr;
}

MemoryFile EmbeddedFiles::OpenFile(const std::string& name) const {
  const std::string* bytes = Find(name);
  // A missing file and an empty one give the same stream here; HasFile tells them apart.
  if (!bytes || bytes->empty()) return MemoryFile();
  return MemoryFile(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
}

std::vector<std::string> EmbeddedFiles::FileNames() const {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& file : files) names.push_back(file.first);
  return names;
}
