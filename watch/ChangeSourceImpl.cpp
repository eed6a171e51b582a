#include "watch/ChangeSourceImpl.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Log.h"
#include "watch/FileList.h"

namespace {

// Not IN_MODIFY: a file is reported once its writer is done with it.
constexpr uint32_t kWatchMask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

std::string Child(const std::string& dir, const char* name) {
  return dir.empty() ? std::string(name) : dir + "/" + name;
}

}  // namespace

ChangeSourceImpl::ChangeSourceImpl(const std::string& watched)
    : ChangeSource(watched), buffer(new char[kBufferSize]) {
  fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    Log::Err() << std::strerror(errno) << std::endl;
    return;
  }
  const int rootWatch = inotify_add_watch(fd, root.c_str(), kWatchMask | IN_ONLYDIR);
  if (rootWatch < 0) {
    Log::Err() << std::strerror(errno) << std::endl;
    close(fd);
    fd = -1;
    return;
  }
  AddTree("", nullptr, nullptr);
}

ChangeSourceImpl::~ChangeSourceImpl() {
  if (fd >= 0) close(fd);
}

std::string ChangeSourceImpl::FullPath(const std::string& relative) const {
  return relative.empty() ? root : root + "/" + relative;
}

void ChangeSourceImpl::Poll(FileWatcher::Queues& queues) {
  if (fd < 0) return;
  for (;;) {
    const ssize_t length = read(fd, buffer.get(), kBufferSize);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return;  // EAGAIN: nothing more has arrived
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.get() + offset);
      HandleEvent(*event, queues);
      offset += sizeof(inotify_event) + event->len;
    }
  }
}

void ChangeSourceImpl::HandleEvent(const inotify_event& event, FileWatcher::Queues& queues) {
  if (event.mask & IN_Q_OVERFLOW) {
    // The changes in between are lost, but directories created meanwhile
    // must still be watched for later ones.
    std::unordered_set<int> seen;
    AddTree("", nullptr, &seen);
    return;
  }
  const auto watch = watches.find(event.wd);
  if (watch == watches.end()) return;  // a watch already removed
  if (event.mask & IN_IGNORED) {
    watches.erase(watch);
    return;
  }
  if (event.len == 0 || event.name[0] == '\0') return;
  const std::string path = Child(watch->second, event.name);
  if (event.mask & (IN_DELETE | IN_MOVED_FROM)) {
    // A file put back later on (written, renamed into place) takes the report back.
    if ((event.mask & IN_ISDIR) && (event.mask & IN_MOVED_FROM)) RemoveTree(path);
    Removed(queues, path);
    return;
  }
  if (event.mask & IN_ISDIR) {
    if (event.mask & (IN_CREATE | IN_MOVED_TO)) AddTree(path, &queues, nullptr);
    return;
  }
  if (!(event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))) return;
  // Temporary files of a safe save are usually gone again by now.
  struct stat info;
  if (stat(FullPath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  Written(queues, path);
}

void ChangeSourceImpl::AddTree(const std::string& dir, FileWatcher::Queues* found,
                               std::unordered_set<int>* seen) {
  const std::string full = FullPath(dir);
  const int wd = inotify_add_watch(fd, full.c_str(), kWatchMask | IN_ONLYDIR);
  if (wd < 0) return;  // unreadable or gone again: nothing to report from it
  // The system gives a directory reached again (through a link) its existing
  // descriptor; its first name is kept and it is not walked again.
  const bool known = !watches.emplace(wd, dir).second;
  if (seen ? !seen->insert(wd).second : known) return;

  DIR* stream = opendir(full.c_str());
  if (!stream) return;
  std::vector<std::string> subdirectories;
  while (const dirent* entry = readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    const std::string path = Child(dir, entry->d_name);
    struct stat info;
    if (stat(FullPath(path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (!LinksAbove(FullPath(path), root)) subdirectories.push_back(path);
    } else if (found && S_ISREG(info.st_mode)) {
      Written(*found, path);
    }
  }
  closedir(stream);
  for (const std::string& subdirectory : subdirectories) AddTree(subdirectory, found, seen);
}

void ChangeSourceImpl::RemoveTree(const std::string& dir) {
  // A directory moved away keeps its watches; drop them so its later changes
  // are not reported under its old name. A move within the tree adds them
  // again under the new name.
  const std::string below = dir + "/";
  for (auto it = watches.begin(); it != watches.end();) {
    if (it->second == dir || it->second.compare(0, below.size(), below) == 0) {
      inotify_rm_watch(fd, it->first);
      it = watches.erase(it);
    } else {
      ++it;
    }
  }
}
