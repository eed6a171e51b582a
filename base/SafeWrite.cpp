#include "base/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Descriptor.h"

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool Fail(SafeWriteError& error, SafeWriteError::Step step, const std::string& path) {
  error.step = step;
  error.error = errno;
  error.path = path;
  return false;
}

}  // namespace

std::string SafeWriteError::Text() const {
  const char* what = "cannot write";
  switch (step) {
    case Step::kNone:
      return "";
    case Step::kNotRegular:
      return "cannot replace " + path + ": not a regular file";
    case Step::kExists:
      what = "cannot replace";
      break;
    case Step::kCreate:
      what = "cannot create";
      break;
    case Step::kWrite:
      break;
    case Step::kFlush:
      what = "cannot flush";
      break;
    case Step::kReplace:
      what = "cannot replace";
      break;
  }
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool SafeWrite(const std::string& path, const std::string& bytes, const SafeWriteOptions& options,
               SafeWriteError& error) {
  error = SafeWriteError{};
  struct stat info {};
  if (options.onlyOverRegular && lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = EEXIST;
    return Fail(error, SafeWriteError::Step::kNotRegular, path);
  }
  // A name no one can know beforehand, created exclusively: a link or anything else
  // planted beside the target is never opened, and two writers never share a temporary.
  std::vector<char> name(path.begin(), path.end());
  name.insert(name.end(), kSafeWriteSuffix,
              kSafeWriteSuffix + sizeof kSafeWriteSuffix);  // with its terminator
  Descriptor file(mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW));
  const std::string temporary(name.data());
  if (file.fd < 0) return Fail(error, SafeWriteError::Step::kCreate, temporary);
  const auto fail = [&](SafeWriteError::Step step, const std::string& subject) {
    Fail(error, step, subject);
    unlink(temporary.c_str());
    return false;
  };
  mode_t mode = static_cast<mode_t>(options.mode);
  if (options.lessUmask) {
    const mode_t mask = umask(0);
    umask(mask);
    mode &= ~mask;
  }
  // mkostemp made it 0600, which is what the saved data wants.
  if (mode != 0600 && fchmod(file.fd, mode) != 0)
    return fail(SafeWriteError::Step::kCreate, temporary);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t wrote = write(file.fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return fail(SafeWriteError::Step::kWrite, temporary);
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (fsync(file.fd) != 0) return fail(SafeWriteError::Step::kFlush, temporary);
  if (!file.Close()) return fail(SafeWriteError::Step::kWrite, temporary);
  // rename(2) replaces the name: a link at the target goes, what it pointed to stays.
  if (options.replace) {
    if (rename(temporary.c_str(), path.c_str()) != 0)
      return fail(SafeWriteError::Step::kReplace, path);
  } else if (!RenameNoReplace(temporary, path)) {
    return fail(errno == EEXIST ? SafeWriteError::Step::kExists : SafeWriteError::Step::kReplace,
                path);
  }
  // The new name is on disk only once its folder is; a failure here leaves the file
  // written, so it is not reported.
  Descriptor folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd >= 0) fsync(folder.fd);
  return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without the flag: a second name made exclusively, then the first goes.
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}
