/*
 * Plain byte-by-byte string helpers.
 */
#include "base/TextCase.h"

#include <algorithm>
#include <cctype>

std::string ToLower(std::string text) {
  // The unsigned char parameter keeps negative values out of std::tolower, where they are
  // undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // Comparing sizes first keeps the subtraction from wrapping.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
