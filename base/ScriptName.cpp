/*
 * Folds a script's spelling into its key.
 */
#include "base/ScriptName.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

std::string ToLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Members initialise in declaration order, so shown is filled before key reads it.
ScriptName::ScriptName(std::string spelled) : shown(std::move(spelled)), key(ToLower(shown)) {}
