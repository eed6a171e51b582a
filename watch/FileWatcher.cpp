#include "watch/FileWatcher.h"

#include <algorithm>
#include <utility>

#include "watch/ChangeSourceImpl.h"

void FileWatcher::ChangeSource::AppendOnce(std::list<std::string>& pending,
                                           const std::string& path) {
  if (std::find(pending.begin(), pending.end(), path) == pending.end()) pending.push_back(path);
}

void FileWatcher::Watch(const std::string& dir) {
  AddSource(std::make_unique<ChangeSourceImpl>(dir));
}

void FileWatcher::AddSource(std::unique_ptr<ChangeSource> source) {
  sources.push_back(std::move(source));
}

bool FileWatcher::Poll(std::string& path) {
  for (const std::unique_ptr<ChangeSource>& source : sources) source->Poll(pending);
  if (pending.empty()) return false;
  path = std::move(pending.front());
  pending.pop_front();
  return true;
}
