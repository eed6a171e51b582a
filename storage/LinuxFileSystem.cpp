#include "storage/LinuxFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string Reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Closes on every path out, so an early return cannot leak the descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileSystem::ReadStatus LinuxFileSystem::Read(const std::string& path, std::string& contents,
                                             std::string& error) {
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
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(file.fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = Reason("cannot read", path);
      return ReadStatus::kFailed;
    }
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return ReadStatus::kRead;
}

bool LinuxFileSystem::MakeFolders(const std::string& path, std::string& error) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
      error = Reason("cannot create the folder", prefix);
      return false;
    }
    if (end == std::string::npos) break;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = "cannot use the folder " + path + ": not a folder";
    return false;
  }
  return true;
}

bool LinuxFileSystem::WriteReplacing(const std::string& path, const std::string& contents,
                                     std::string& error) {
  // The process id keeps two games (or two tests) sharing a folder off each other's
  // temporary file.
  const std::string temporary = path + ".tmp-" + std::to_string(getpid());
  {
    Descriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.fd < 0) {
      error = Reason("cannot create", temporary);
      return false;
    }
    for (std::size_t done = 0; done < contents.size();) {
      const ssize_t wrote = write(file.fd, contents.data() + done, contents.size() - done);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        error = Reason("cannot write", temporary);
        unlink(temporary.c_str());
        return false;
      }
      done += static_cast<std::size_t>(wrote);
    }
    if (fsync(file.fd) != 0) {
      error = Reason("cannot flush", temporary);
      unlink(temporary.c_str());
      return false;
    }
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    error = Reason("cannot replace", path);
    unlink(temporary.c_str());
    return false;
  }
  // The new name is on disk only once its folder is; a failure here leaves the file
  // written, so it is not reported.
  Descriptor folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd >= 0) fsync(folder.fd);
  return true;
}

bool LinuxFileSystem::Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool LinuxFileSystem::Rename(const std::string& from, const std::string& to, std::string& error) {
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  error = Reason("cannot rename " + from + " to", to);
  return false;
}
