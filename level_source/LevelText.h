#pragma once
// Writes a level as source text that reads back into the same level.

#include <string>
#include <vector>

#include "level_source/LevelPack.h"

namespace level_source {

// A name or path as a source word: bare when it reads back unchanged, else quoted.
std::string SourceWord(const std::string& text);

// The source of `level`. Embedded file i is written as `embed NAME from fromPaths[i]` when
// that path is given and not empty, else inline: text as a here-document, other bytes in hex.
std::string WriteSource(const LevelContent& level, const std::vector<std::string>& fromPaths = {});

}  // namespace level_source
