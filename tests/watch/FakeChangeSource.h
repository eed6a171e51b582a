#pragma once
// A change source driven by the test: each poll delivers the next scripted
// batch of removed paths, then the next batch of written ones.

#include <deque>
#include <list>
#include <string>
#include <vector>

#include "watch/FileWatcher.h"

class FakeChangeSource : public FileWatcher::ChangeSource {
 public:
  explicit FakeChangeSource(std::string watched = ".") : ChangeSource(std::move(watched)) {}

  void Poll(FileWatcher::Queues& queues) override {
    ++polls;
    if (!removals.empty()) {
      for (const std::string& path : removals.front()) Removed(queues, path);
      removals.pop_front();
    }
    if (!batches.empty()) {
      for (const std::string& path : batches.front()) Written(queues, path);
      batches.pop_front();
    }
  }

  std::deque<std::vector<std::string>> batches;   // written
  std::deque<std::vector<std::string>> removals;  // removed
  int polls = 0;
};
