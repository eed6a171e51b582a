#pragma once
// The text source of a level: settings, a board drawn in characters, entities and the
// files to embed. The format is described in the tool's usage text (LevelTool.cpp).

#include <string>
#include <vector>

#include "tools/lvltool/LevelPack.h"

namespace lvltool {

// Reads a level from source text. `name` is how messages name the file and `folder` is
// where the paths of `embed NAME from PATH` start. On failure `error` is
// "NAME:LINE: message" and `level` is untouched.
bool ParseSource(const std::string& text, const std::string& name, const std::string& folder,
                 LevelContent& level, std::string& error);

// The same for a source file; its paths start in the file's own folder.
bool ReadSource(const std::string& path, LevelContent& level, std::string& error);

}  // namespace lvltool
