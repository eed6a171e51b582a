#pragma once
// Writing a built level (or any file the level tool makes) so that no reader ever sees
// part of it.

#include <string>

namespace level_source {

// Writes `bytes` to `path` with base's SafeWrite (a temporary beside it, flushed and
// renamed into place), with the permissions the umask gives a new file. With `replace` false an
// existing file is left alone and the write fails. A name that is there but no regular file (a
// folder, a link, a pipe) is never written over. On failure `error` is "PATH: why" and nothing is
// left behind.
bool WriteFileSafely(const std::string& path, const std::string& bytes, bool replace,
                     std::string& error);

}  // namespace level_source
