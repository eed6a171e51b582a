#pragma once
// Which fuzzed script texts the targets run at all.
//
// The host puts no bound on how long a script call runs (an endless loop freezes the
// game), and some of the script interface reaches the X display and GL, which a fuzz
// run must not open. A text is refused when the engine could read in it any of:
//   while, for, do  a loop, which could run forever; recursion is bounded by the host's
//                   call stack limit
//   include         #include brings in files from disk, which nothing here checks
//   GetTexture      a texture creates a GL context on an X display
//   IsPressed       keyboard and mouse state is read from the X display
// and, while the host lets them through, texts on which the script library crashes
// (fuzz/regressions/UNFIXED): brackets nested more than 1,000 deep, and a bitwise or
// shift operator with an operand that may be a call (a void one fails an assertion).
// The words are the tokens the engine's own tokenizer reads, so that comments and string
// literals are passed over exactly as the engine does, and a number ending in letters
// (`1.0fwhile`) gives its keyword too. Metadata and excluded #if blocks count as code.

#include <string_view>

namespace fuzz {

bool ScriptTextAllowed(std::string_view text);

}  // namespace fuzz
