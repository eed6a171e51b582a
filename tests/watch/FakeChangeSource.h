#pragma once
// A change source driven by the test: each poll delivers the next scripted
// batch of paths.

#include <deque>
#include <list>
#include <string>
#include <vector>

#include "watch/FileWatcher.h"

class FakeChangeSource : public FileWatcher::ChangeSource {
 public:
  explicit FakeChangeSource(std::string root = ".") : ChangeSource(std::move(root)) {}

  void Poll(std::list<std::string>& pending) override {
    ++polls;
    if (batches.empty()) return;
    for (const std::string& path : batches.front()) AppendOnce(pending, path);
    batches.pop_front();
  }

  std::deque<std::vector<std::string>> batches;
  int polls = 0;
};
