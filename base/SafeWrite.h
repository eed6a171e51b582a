#pragma once
// The one way the game and its tools write a whole file so that no reader, and no crash at
// any moment, ever sees part of it: the bytes go to a new file of a name the system picks
// beside the target (created exclusively, so nothing planted at a name is opened or
// followed), are flushed to the disk (fsync), and the file is renamed into place; then the
// folder is flushed, so the rename itself survives a power cut. A link at the target is
// replaced, never written through. On failure the old file is as it was and no temporary
// is left.

#include <string>

// How a write treats what is already at the target, and the new file's permissions.
struct SafeWriteOptions {
  // Permission bits of the new file. With `lessUmask` the process's umask is taken off
  // them, as for any file a user makes (the level tool's); without it they are set as
  // they are (the saved data's owner-only 0600).
  unsigned mode = 0600;
  bool lessUmask = false;
  // False: anything at the target (a file, a folder, a link) makes the write fail.
  bool replace = true;
  // True: a target that is there but no regular file (a folder, a link, a pipe) is
  // refused rather than replaced.
  bool onlyOverRegular = false;
};

// Why a write failed: the step, the system's errno and the path it concerned (the
// temporary while it is written, the target otherwise).
struct SafeWriteError {
  enum class Step { kNone, kNotRegular, kExists, kCreate, kWrite, kFlush, kReplace };
  Step step = Step::kNone;
  int error = 0;
  std::string path;

  // "cannot write PATH: why" and the like, naming the step and the path.
  std::string Text() const;
};

// The temporary's name: the target's, then this, with six characters the system picks in
// place of the X's. What a crash left behind can be found by it.
constexpr char kSafeWriteSuffix[] = ".tmp-XXXXXX";

bool SafeWrite(const std::string& path, const std::string& bytes, const SafeWriteOptions& options,
               SafeWriteError& error);

// Gives `from` the name `to` but never replaces what is at `to` (EEXIST instead), also on
// a file system that lacks the flag for it. False with errno set.
bool RenameNoReplace(const std::string& from, const std::string& to);
