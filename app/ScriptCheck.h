#pragma once
// `kestrunel --check`: every script of a game folder built as the game builds it, with
// the whole script interface, and nothing run. Problems are written one a line as
// "FILE:LINE:COL: error: message" (or "warning:", and "note:" for the compiler's
// "Compiling ..." lines that say which function a problem is in), the form editors'
// problem matchers and quickfix lists read; then one summary line.

#include <ostream>
#include <string>

// Scripts: Game/**/*.as, and the embedded .as files of every *.lvl directly in `dir`,
// named "NAME.lvl:EMBEDDED:LINE:COL". Returns the exit status: 0 without errors, 1 with
// any, 2 (with a message on `err`) when `dir` is no folder. Works in `dir` while it runs,
// as the game does in its folder, and returns to the folder it was called from.
int CheckGameFolder(const std::string& dir, std::ostream& out, std::ostream& err);
