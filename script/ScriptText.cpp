#include "script/ScriptText.h"

#include <string>

using namespace AngelScript;

bool NamesFitTheEngine(asIScriptEngine* engine, const char* section, const char* text,
                       std::size_t length) {
  int row = 1;
  int column = 1;
  for (std::size_t at = 0; at < length;) {
    asUINT tokenLength = 0;
    const asETokenClass kind = engine->ParseToken(text + at, length - at, &tokenLength);
    if (tokenLength == 0) break;
    // An unterminated heredoc string is given one character more than is left.
    if (tokenLength > length - at) tokenLength = static_cast<asUINT>(length - at);
    if (kind == asTC_IDENTIFIER && tokenLength > kLongestScriptName) {
      const std::string message = "Name of " + std::to_string(tokenLength) +
                                  " characters; at most " + std::to_string(kLongestScriptName) +
                                  " are allowed";
      engine->WriteMessage(section, row, column, asMSGTYPE_ERROR, message.c_str());
      return false;
    }
    for (asUINT i = 0; i < tokenLength; ++i) {
      if (text[at + i] == '\n') {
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
