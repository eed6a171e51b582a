#include "level_source/LevelFile.h"

#include <cstring>

#include "base/SafeWrite.h"

namespace level_source {

bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     std::string& error) {
  // A file the user makes: the usual permissions, and a name that is something else
  // (a link the user made, a folder) is theirs, not the tool's to replace.
  SafeWriteOptions options;
  options.mode = 0666;
  options.lessUmask = true;
  options.replace = replace;
  options.onlyOverRegular = true;
  SafeWriteError failure;
  if (SafeWrite(path, bytes, options, failure)) return true;
  switch (failure.step) {
    case SafeWriteError::Step::kNotRegular:
      error = path + ": not a regular file; not overwritten";
      break;
    case SafeWriteError::Step::kExists:
      error = path + ": exists; not overwritten";
      break;
    default:
      error = path + ": cannot write: " + std::strerror(failure.error);
  }
  return false;
}

}  // namespace level_source
