/*
 * Brings paths to one textual form so that they can be compared as strings; links are not
 * resolved.
 */
#include "game/WorkingPaths.h"

#include <filesystem>

namespace fs = std::filesystem;

std::string NormalPath(const std::string& path) {
  std::string normal = fs::path(path).lexically_normal().generic_string();
  // "Game/" names the folder as "Game" does.
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  return NormalPath(fs::absolute(path, error).generic_string());
}

bool SamePath(const std::string& a, const std::string& b) {
  return AbsolutePath(a) == AbsolutePath(b);
}

bool IsInside(const std::string& path, const std::string& folder) {
  // The slash test stops "Games/a.as" from counting as inside "Game": index 4 holds 's', where
  // "Game/Flow.as" has '/'.
  return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}
