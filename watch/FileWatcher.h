#pragma once
// Tells the main loop, one path per call, which files under the watched
// directories have been written to. Never blocks: the change sources only pick
// up what the operating system has collected since the last poll.

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "watch/FileList.h"

class FileWatcher {
 public:
  // One watched directory. A source appends the paths of files written since
  // its last poll to the watcher's queue, relative to `root`.
  class ChangeSource {
   public:
    explicit ChangeSource(std::string root) : root(std::move(root)) {}
    virtual ~ChangeSource() = default;
    ChangeSource(const ChangeSource&) = delete;
    ChangeSource& operator=(const ChangeSource&) = delete;

    virtual void Poll(std::list<std::string>& pending) = 0;

    std::string root;  // as given to Watch, unchanged

   protected:
    // A path waits in the queue at most once, however often it was written.
    static void AppendOnce(std::list<std::string>& pending, const std::string& path);
  };

  FileWatcher() = default;
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Starts watching a directory and everything below it.
  void Watch(const std::string& dir);
  void AddSource(std::unique_ptr<ChangeSource> source);

  // Gathers new changes from every source; hands out the oldest waiting path.
  // Returns false, leaving the string alone, when nothing waits.
  bool Poll(std::string& path);

 private:
  std::list<std::string> pending;
  std::vector<std::unique_ptr<ChangeSource>> sources;
};
