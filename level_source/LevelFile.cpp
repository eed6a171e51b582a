#include "level_source/LevelFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace level_source {

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     std::string& error) {
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = path + ": not a regular file; not overwritten";
    return false;
  }
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) {
    error = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, 0666 & ~mask) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  int saved = errno;
  if (close(fd) != 0 && ok) ok = false, saved = errno;
  if (ok) {
    // link refuses an existing target, where rename would replace it.
    ok = replace ? rename(temp.c_str(), path.c_str()) == 0 : link(temp.c_str(), path.c_str()) == 0;
    saved = errno;
  }
  if (!ok || !replace) unlink(temp.c_str());
  if (!ok)
    error = path + (saved == EEXIST ? ": exists; not overwritten"
                                    : ": cannot write: " + std::string(std::strerror(saved)));
  return ok;
}

}  // namespace level_source
