#pragma once
// The fuzz targets, one function each, shared by the libFuzzer entry points
// (fuzz/<target>_main.cpp) and the regression test that replays kept inputs.
// Each returns 0, or -1 for an input it refuses to run (libFuzzer keeps those out of
// the corpus); a fault found aborts with a line on standard error.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The level loader on the bytes as a level file: it takes what the level library's decoder
// and the game's own check take, and the level it makes holds what the decoder read; then
// the level is played for a few steps with every command.
int FuzzLevelParse(const std::uint8_t* data, std::size_t size);

// The level tool's source reader; a source it accepts must encode, decode to the same
// bytes, and read back the same from the source the tool writes for it.
int FuzzLevelSource(const std::uint8_t* data, std::size_t size);

// Two script texts, split at the first NUL byte (either empty: a default script): the
// first loaded, its hooks called, the second loaded over it as a reload, the hooks
// called again, the script unloaded.
int FuzzScriptReload(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
