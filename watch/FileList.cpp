#include "watch/FileList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>

namespace {

using DirId = std::pair<dev_t, ino_t>;

void ListBelow(const std::string& dir, std::vector<std::string>& out, const std::string& pattern,
               std::vector<std::string>* unreadable, std::set<DirId>& seen,
               const std::string& top) {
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
    if (stat(path.c_str(), &info) != 0) {
      if (unreadable && MatchWildcard(pattern, name) && lstat(path.c_str(), &info) == 0)
        unreadable->push_back(dir == "." ? name : path);
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      if (!LinksAbove(path, top)) ListBelow(path, out, pattern, unreadable, seen, top);
    } else if (MatchWildcard(pattern, name)) {
      if (S_ISREG(info.st_mode))
        out.push_back(dir == "." ? name : path);
      else if (unreadable)
        unreadable->push_back(dir == "." ? name : path);
    }
  }
  closedir(stream);
}

}  // namespace

void ListFiles(const std::string& dir, std::vector<std::string>& out, const std::string& pattern,
               std::vector<std::string>* unreadable) {
  std::set<DirId> seen;
  ListBelow(dir, out, pattern, unreadable, seen, dir);
}

bool LinksAbove(const std::string& path, const std::string& top) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  // Compared by device and inode, walking up from `top` by descriptors: no path is
  // formed, so a folder too deep for a path the system resolves is checked the same.
  // Whatever cannot be checked counts as above: following it could walk everything.
  struct stat target;
  if (stat(path.c_str(), &target) != 0) return true;
  int dir = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return true;
  bool above = true;
  for (;;) {
    struct stat here;
    if (fstat(dir, &here) != 0) break;
    if (here.st_dev == target.st_dev && here.st_ino == target.st_ino) break;
    const int parent = openat(dir, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) break;
    struct stat up;
    const bool topmost =
        fstat(parent, &up) != 0 || (up.st_dev == here.st_dev && up.st_ino == here.st_ino);
    close(dir);
    dir = parent;
    if (topmost) {
      above = false;  // the root reached without meeting the link's target
      break;
    }
  }
  close(dir);
  return above;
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
