#pragma once
// Tells the main loop, one path per call, which files under the watched
// directories have been written to, and which went away. Never blocks: the
// change sources only pick up what the operating system has collected since
// the last poll.

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "watch/FileList.h"

class FileWatcher {
 public:
  // What the sources have seen and the watcher not yet handed out, oldest first, each
  // path at most once per list.
  struct Queues {
    std::list<std::string> written;
    std::list<std::string> removed;
  };

  // One watched directory. A source adds the paths of files written or gone since its
  // last poll to the watcher's queues, relative to `root`.
  class ChangeSource {
   public:
    explicit ChangeSource(std::string watched) : root(std::move(watched)) {}
    virtual ~ChangeSource() = default;
    ChangeSource(const ChangeSource&) = delete;
    ChangeSource& operator=(const ChangeSource&) = delete;

    virtual void Poll(Queues& queues) = 0;

    std::string root;  // as given to Watch, unchanged

   protected:
    // A path waits in a queue at most once, however often it was written. A write takes
    // back a removal still waiting: the file is there again, as after an editor's save
    // that moves the old file aside.
    static void Written(Queues& queues, const std::string& path);
    static void Removed(Queues& queues, const std::string& path);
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
  // The same for paths that went away from a watched folder (deleted or moved out; a
  // folder moved away or deleted is reported by its own name).
  bool PollRemoved(std::string& path);

 private:
  void Gather();

  Queues queues;
  std::vector<std::unique_ptr<ChangeSource>> sources;
};
