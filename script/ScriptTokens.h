#pragma once
// A script text as the engine's own tokenizer reads it, for the checks made before a
// build: comments and string literals are passed over exactly as the engine does.

#include <angelscript.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptToken {
  std::string_view text;
  AngelScript::asETokenClass kind;
  int row;
  int column;
};

// The code tokens of a text: whitespace and comments are left out.
std::vector<ScriptToken> CodeTokens(AngelScript::asIScriptEngine* engine, std::string_view text);

// What a check found, at the token it names.
struct TextProblem {
  std::size_t token;
  std::string message;
};
using TextCheck = std::optional<TextProblem>;
