/*
 * Tests a suffix; the size check keeps the subtraction from wrapping.
 */
#include "base/TextCase.h"

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
