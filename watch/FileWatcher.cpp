/*
 * Collects changes from the sources into two shared queues and hands them out one path per call.
 * Either poll fills both queues, so a removal gathered by Poll waits for PollRemoved, unless a
 * later write cancels it.
 */
#include "watch/FileWatcher.h"

#include <algorithm>
#include <utility>

#include "watch/ChangeSourceImpl.h"

namespace {

void AppendOnce(std::list<std::string>& queue, const std::string& path) {
  // A path already waiting keeps its place, so a, b, a yields a, b.
  if (std::find(queue.begin(), queue.end(), path) == queue.end()) queue.push_back(path);
}

bool TakeFront(std::list<std::string>& queue, std::string& path) {
  if (queue.empty()) return false;
  // Moved out first, since pop_front destroys the string.
  path = std::move(queue.front());
  queue.pop_front();
  return true;
}

}  // namespace

void FileWatcher::ChangeSource::Written(Queues& queues, const std::string& path) {
  queues.removed.remove(path);
  AppendOnce(queues.written, path);
}

// Write then delete leaves the path in both queues; delete then write leaves it only in written.
void FileWatcher::ChangeSource::Removed(Queues& queues, const std::string& path) {
  // A write still waiting stays: it was real, and whoever handles it finds the file gone.
  AppendOnce(queues.removed, path);
}

void FileWatcher::Watch(const std::string& dir) {
  AddSource(std::make_unique<ChangeSourceImpl>(dir));
}

void FileWatcher::AddSource(std::unique_ptr<ChangeSource> source) {
  sources.push_back(std::move(source));
}

void FileWatcher::Gather() {
  for (const std::unique_ptr<ChangeSource>& source : sources) source->Poll(queues);
}

bool FileWatcher::Poll(std::string& path) {
  Gather();
  return TakeFront(queues.written, path);
}

bool FileWatcher::PollRemoved(std::string& path) {
  Gather();
  return TakeFront(queues.removed, path);
}
