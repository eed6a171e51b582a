#pragma once
// The text source of a level: settings, a board drawn in characters, entities and the
// files to embed. The format is described in the level tool's usage text
// (tools/lvltool/LevelTool.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "level_source/LevelPack.h"

namespace level_source {

// Reads a level from source text. `name` is how messages name the file and `folder` is
// where the paths of `embed NAME from PATH` start. On failure `error` is
// "NAME:LINE: message" and `level` is untouched.
bool ParseSource(const std::string& text, const std::string& name, const std::string& folder,
                 LevelContent& level, std::string& error);

// A fault of a source: its line (0 when the source itself cannot be read) and what is wrong.
struct SourceError {
  int line = 0;
  std::string message;
};

// The same with the fault kept apart from the file's name. `embedded`, when given, receives
// the path (the folder joined to it) of every `embed NAME from PATH` up to the end or the
// fault, found or not: a change to one of them changes the level.
bool ParseSource(const std::string& text, const std::string& folder, LevelContent& level,
                 SourceError& error, std::vector<std::string>* embedded = nullptr);

// The longest source read: room for every embedded file of the largest size in hex.
constexpr std::uintmax_t kLargestSource = 64u << 20;

// The same for a source file; its paths start in the file's own folder. Only a plain file
// is read: a pipe would never end.
// `embedded`, when given, receives the paths the source embeds from, as ParseSource gives them.
bool ReadSource(const std::string& path, LevelContent& level, std::string& error,
                std::vector<std::string>* embedded = nullptr);

}  // namespace level_source
