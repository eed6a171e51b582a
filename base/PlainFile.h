#pragma once
// Reading a whole file that a user or a level names.

#include <cstdint>
#include <string>

// Reads the whole of `path` into `bytes`. False, with nothing read, unless it is a plain
// file (a folder cannot be read, and a pipe or a device would block or never end) of at
// most `largest` bytes, or when its bytes do not fit in memory.
bool ReadPlainFile(const std::string& path, std::uintmax_t largest, std::string& bytes);
