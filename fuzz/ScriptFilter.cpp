#include "fuzz/ScriptFilter.h"

#include <array>

namespace fuzz {

namespace {

constexpr std::array<std::string_view, 6> kRefused = {"while",   "for",        "do",
                                                      "include", "GetTexture", "IsPressed"};

constexpr std::size_t kLongestName = 99;

bool IsWordChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsRefused(std::string_view word) {
  for (std::string_view refused : kRefused)
    if (word == refused) return true;
  return false;
}

bool ContainsRefused(std::string_view run) {
  for (std::string_view refused : kRefused)
    if (run.find(refused) != std::string_view::npos) return true;
  return false;
}

}  // namespace

bool ScriptTextAllowed(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsWordChar(c)) {
      ++i;
      continue;
    }
    // A run of word characters is one identifier or keyword, unless it starts with a
    // digit: a number may end in letters (suffixes, hex digits) and the engine reads the
    // word after it as a token of its own, so a refused word anywhere in it counts.
    // Dots belong to the run too, as in 1.5e3fwhile.
    const bool number = IsDigit(c);
    std::size_t end = i;
    while (end < text.size()) {
      const auto d = static_cast<unsigned char>(text[end]);
      if (!IsWordChar(d) && !(number && d == '.')) break;
      ++end;
    }
    const std::string_view run = text.substr(i, end - i);
    if (run.size() > kLongestName) return false;
    if (number ? ContainsRefused(run) : IsRefused(run)) return false;
    i = end;
  }
  return true;
}

}  // namespace fuzz
