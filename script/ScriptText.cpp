#include "script/ScriptText.h"

#include <cstring>
#include <string>

using namespace AngelScript;

namespace {

bool Is(const char* token, asUINT length, const char* word) {
  return std::strlen(word) == length && std::strncmp(token, word, length) == 0;
}

bool IsModifier(const char* token, asUINT length) {
  return Is(token, length, "shared") || Is(token, length, "final") ||
         Is(token, length, "abstract") || Is(token, length, "external");
}

}  // namespace

bool NamesFitTheEngine(asIScriptEngine* engine, const char* section, const char* text,
                       std::size_t length) {
  int row = 1;
  int column = 1;
  bool afterTypeWord = false;  // the last word was "class" or "interface"
  for (std::size_t at = 0; at < length;) {
    asUINT tokenLength = 0;
    const asETokenClass kind = engine->ParseToken(text + at, length - at, &tokenLength);
    if (tokenLength == 0) break;
    // An unterminated heredoc string is given one character more than is left.
    if (tokenLength > length - at) tokenLength = static_cast<asUINT>(length - at);
    const char* token = text + at;
    std::string problem;
    if (kind == asTC_IDENTIFIER && tokenLength > kLongestScriptName)
      problem = "Name of " + std::to_string(tokenLength) + " characters; at most " +
                std::to_string(kLongestScriptName) + " are allowed";
    else if (afterTypeWord && IsModifier(token, tokenLength))
      problem = "'" + std::string(token, tokenLength) + "' cannot name a class or interface";
    if (!problem.empty()) {
      engine->WriteMessage(section, row, column, asMSGTYPE_ERROR, problem.c_str());
      return false;
    }
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT)
      afterTypeWord = Is(token, tokenLength, "class") || Is(token, tokenLength, "interface");
    for (asUINT i = 0; i < tokenLength; ++i) {
      if (token[i] == '\n') {
        ++row;
        column = 1;
      } else {
        ++column;
      }
    }
    at += tokenLength;
  }
  return true;
}
