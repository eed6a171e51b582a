/*
 * Carries out the saved-data store's file operations with Linux system calls. Most error texts are
 * built from errno, so they must be made straight after the failed call, before anything else can
 * change it. Reading and locking inspect the file through the descriptor already opened, so the
 * check and the later use concern the same file. Cleaning up leftovers relies on the names
 * SafeWrite gives its temporaries, so the two must agree on the pattern.
 */
#include "storage/LinuxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Descriptor.h"
#include "base/SafeWrite.h"

namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

class FlockLock : public FileSystem::Lock {
 public:
  explicit FlockLock(int fd) : file(fd) {}

 private:
  Descriptor file;  // the lock goes with its last descriptor
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileSystem::ReadStatus LinuxFileSystem::Read(const std::string& path, std::string& contents,
                                             std::string& error, std::size_t limit) {
  // Not from a pipe or a device: opening one for reading could block the game.
  Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) {
    // Under a plain file (ENOTDIR) there is nothing either; making the folder will fail.
    if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::kMissing;
    error = Reason("cannot open", path);
    return ReadStatus::kFailed;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0) {
    error = Reason("cannot inspect", path);
    return ReadStatus::kFailed;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "cannot read " + path + ": not a plain file";
    return ReadStatus::kFailed;
  }
  contents.clear();
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return ReadStatus::kTooLarge;
  char buffer[65536];
  // contents never grows past limit, so limit - contents.size() below cannot wrap: with a limit of
  // 100 and 90 bytes held, a read of 20 is more than the 10 left and ends in kTooLarge.
  for (;;) {
    const ssize_t got = read(file.fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot read", path);
      return ReadStatus::kFailed;
    }
    // A file that grows while it is read is held to the limit all the same.
    if (static_cast<std::size_t>(got) > limit - contents.size()) {
      contents.clear();
      return ReadStatus::kTooLarge;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return ReadStatus::kRead;
}

bool LinuxFileSystem::MakeFolders(const std::string& path, std::string& error) {
  // Walks the path one slash at a time: /a/b tries /a, then, with end at npos, the whole of /a/b.
  // The search starts at 1 to skip a leading slash.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      error = Reason("cannot create the folder", prefix);
      return false;
    }
    if (end == std::string::npos) break;
  }
  // mkdir also reports EEXIST for a plain file or a link, so what is there is checked once more;
  // stat follows a link, so a link to a folder is accepted.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "cannot use the folder " + path + ": not a folder";
    return false;
  }
  return true;
}

bool LinuxFileSystem::WriteReplacing(const std::string& path, const std::string& contents,
                                     std::string& error) {
  SafeWriteError failure;
  if (SafeWrite(path, contents, SafeWriteOptions{}, failure)) return true;
  error = failure.Text();
  return false;
}

bool LinuxFileSystem::Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool LinuxFileSystem::Rename(const std::string& from, const std::string& to, std::string& error) {
  if (RenameNoReplace(from, to)) return true;
  error = Reason("cannot rename " + from + " to", to);
  return false;
}

FileSystem::LockStatus LinuxFileSystem::TakeLock(const std::string& path,
                                                 std::unique_ptr<Lock>& lock, std::string& error) {
  // Close-on-exec matters here: a child program that inherited the descriptor would keep the lock
  // held after the Lock object is gone.
  Descriptor file(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
  if (file.fd < 0) {
    error = Reason("cannot open", path);
    return LockStatus::kFailed;
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "cannot lock " + path + ": not a plain file";
    return LockStatus::kFailed;
  }
  // The lock belongs to this opening of the file, not to the process, so a second TakeLock on the
  // same path is refused even within one program.
  while (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockStatus::kRefused;
    error = Reason("cannot lock", path);
    return LockStatus::kFailed;
  }
  lock = std::make_unique<FlockLock>(file.fd);
  // The FlockLock owns the descriptor now; left in file as well, it would be closed on return and
  // the lock lost with it.
  file.fd = -1;
  return LockStatus::kTaken;
}

int LinuxFileSystem::RemoveLeftTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  // For saves/a.dat the prefix is a.dat.tmp- and a match has exactly six more characters. With no
  // slash in the path, npos + 1 is 0 and the whole path is the name.
  const std::string prefix =
      path.substr(path.find_last_of('/') + 1) + std::string(kSafeWriteSuffix, 5);  // ".tmp-"
  const std::size_t length = prefix.size() + 6;
  DIR* listing = opendir(folder.c_str());
  if (!listing) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name.size() != length || name.compare(0, prefix.size(), prefix) != 0) continue;
    // unlinkat removes a file or a link itself and refuses a folder: nothing is followed.
    if (unlinkat(dirfd(listing), name.c_str(), 0) == 0) ++removed;
  }
  closedir(listing);
  return removed;
}
