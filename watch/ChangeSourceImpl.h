#pragma once
// The change source on Linux inotify: one non-blocking inotify instance with a
// watch on the root and on every directory below it, added as they appear.

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "watch/FileWatcher.h"

struct inotify_event;

class ChangeSourceImpl : public FileWatcher::ChangeSource {
 public:
  // A root that cannot be watched is reported on standard error in the
  // system's words; the source then never reports anything.
  explicit ChangeSourceImpl(const std::string& root);
  ~ChangeSourceImpl() override;

  // Reports files that were closed after writing or renamed into place, and
  // the files found in directories that appeared; and files and directories
  // deleted or moved away. Costs one failing read() and no allocation when
  // nothing happened.
  void Poll(FileWatcher::Queues& queues) override;

 private:
  // Large enough for many events; a read needs room for at least one with
  // the longest name.
  static constexpr size_t kBufferSize = 16 * 1024;

  void HandleEvent(const inotify_event& event, FileWatcher::Queues& queues);
  // Watches `dir` (relative to the root, "" for the root) and the directories
  // below it. Regular files found are reported as written to `found` when given. With
  // `seen`, directories already watched are walked too (once each), so that
  // directories whose creation was lost are found.
  void AddTree(const std::string& dir, FileWatcher::Queues* found, std::unordered_set<int>* seen);
  void RemoveTree(const std::string& dir);
  std::string FullPath(const std::string& relative) const;

  int fd = -1;
  std::unordered_map<int, std::string> watches;  // descriptor -> directory relative to root
  std::unique_ptr<char[]> buffer;
};
