#include "script/ScriptTokens.h"

using namespace AngelScript;

std::vector<ScriptToken> CodeTokens(asIScriptEngine* engine, std::string_view text) {
  std::vector<ScriptToken> tokens;
  int row = 1;
  int column = 1;
  for (std::size_t at = 0; at < text.size();) {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + at, text.size() - at, &length);
    if (length == 0) break;
    // An unterminated heredoc string is given one character more than is left.
    if (length > text.size() - at) length = static_cast<asUINT>(text.size() - at);
    const std::string_view token = text.substr(at, length);
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT)
      tokens.push_back({token, kind, row, column});
    for (const char c : token) {
      if (c == '\n') {
        ++row;
        column = 1;
      } else {
        ++column;
      }
    }
    at += length;
  }
  return tokens;
}
