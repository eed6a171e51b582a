#include "watch/FileList.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <set>
#include <utility>

namespace {

using DirId = std::pair<dev_t, ino_t>;

void ListBelow(const std::string& dir, std::vector<std::string>& out, const std::string& pattern,
               std::set<DirId>& seen, const std::string& top) {
  DIR* stream = opendir(dir.c_str());
  if (!stream) return;
  struct stat info;
  // A link back up the tree would otherwise be followed for ever.
  if (fstat(dirfd(stream), &info) != 0 || !seen.insert({info.st_dev, info.st_ino}).second) {
    closedir(stream);
    return;
  }
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    if (stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (!LinksAbove(path, top)) ListBelow(path, out, pattern, seen, top);
    } else if (S_ISREG(info.st_mode) && MatchWildcard(pattern, name)) {
      out.push_back(dir == "." ? name : path);
    }
  }
  closedir(stream);
}

}  // namespace

void ListFiles(const std::string& dir, std::vector<std::string>& out, const std::string& pattern) {
  std::set<DirId> seen;
  ListBelow(dir, out, pattern, seen, RealPath(dir));
}

std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return "";
  std::string real = resolved;
  free(resolved);
  return real;
}

bool LinksAbove(const std::string& path, const std::string& top) {
  struct stat info;
  if (top.empty() || lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  const std::string target = RealPath(path);
  if (target.empty()) return false;
  if (target == "/" || target == top) return true;
  return top.compare(0, target.size() + 1, target + "/") == 0;
}

bool MatchWildcard(const std::string& pattern, const std::string& name) {
  const size_t patternEnd = pattern.size();
  const size_t nameEnd = name.size();
  size_t p = 0;
  size_t n = 0;
  auto fits = [&] { return p < patternEnd && (pattern[p] == name[n] || pattern[p] == '?'); };

  while (n < nameEnd && !(p < patternEnd && pattern[p] == '*')) {
    if (!fits()) return false;
    ++p;
    ++n;
  }
  // Only reached at a `*`, so `resume` is set before the first retry.
  size_t resume = 0;
  size_t retry = 0;
  while (n < nameEnd) {
    if (p < patternEnd && pattern[p] == '*') {
      if (++p == patternEnd) return true;
      resume = p;
      retry = n + 1;
    } else if (fits()) {
      ++p;
      ++n;
    } else {
      p = resume;
      n = retry++;
    }
  }
  while (p < patternEnd && pattern[p] == '*') ++p;
  return p == patternEnd;
}
