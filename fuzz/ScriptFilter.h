#pragma once
// Which fuzzed script texts the targets run at all.
//
// Some of the script interface reaches the disk beyond the scratch directory, the X
// display and GL, which a fuzz run must not open. A text is refused when the engine could
// read in it any of:
//   include         #include brings in files from disk, which nothing here checks
//   GetTexture      a texture creates a GL context on an X display
//   IsPressed       keyboard and mouse state is read from the X display
// The words are the tokens the engine's own tokenizer reads, so that comments and string
// literals are passed over exactly as the engine does, and a number ending in letters
// (`1.0finclude`) gives its word too. Metadata and excluded #if blocks count as code.
// Loops are let through: the host's time budget stops a script call that runs too long.

#include <string_view>

namespace fuzz {

bool ScriptTextAllowed(std::string_view text);

}  // namespace fuzz
