#pragma once
// The level tool's commands: build a packed level from source, dump one back to source.

#include <ostream>
#include <string>
#include <vector>

namespace lvltool {

extern const char* const kUsage;

// Runs the command in `args` (the words after the program name). Returns the exit status:
// 0 done, 1 failed, 2 bad command line.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lvltool
