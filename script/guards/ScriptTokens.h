#pragma once
// A script text as the engine's own tokenizer reads it, for the checks made before a
// build: comments and string literals are passed over exactly as the engine does.

#include <angelscript.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the checks ask of a token, found once when it is read.
enum TokenFlag : std::uint32_t {
  kOpener = 1 << 0,      // ( [ {
  kCloser = 1 << 1,      // ) ] }
  kControl = 1 << 2,     // if else while for do
  kAssignment = 1 << 3,  // = and the compound assignments
  kCondition = 1 << 4,   // comparisons and logical operators
  kBitwise = 1 << 5,     // & | ^ << >> >>> and their compound assignments
  kOperandEnd = 1 << 6,  // where an operand ends, looking away from its operator
};

struct ScriptToken {
  std::string_view text;  // within the text read
  AngelScript::asETokenClass kind;
  std::uint32_t flags;
};

// The code tokens of a text: whitespace and comments are left out.
std::vector<ScriptToken> CodeTokens(AngelScript::asIScriptEngine* engine, std::string_view text);
// The same into `tokens`, emptied first: a caller that reads text after text keeps its room
// (a large block freed makes the allocator tidy its whole heap).
void CodeTokens(AngelScript::asIScriptEngine* engine, std::string_view text,
                std::vector<ScriptToken>& tokens);

// Whether a word names a primitive type (`int`, `float`, `void`, ...).
bool IsPrimitiveTypeWord(std::string_view word);

// Where a token of the text stands, counted from 1 as the engine reports places.
struct TextPosition {
  int row;
  int column;
};
TextPosition PositionOf(std::string_view text, const ScriptToken& token);

// What a check found, at the token it names.
struct TextProblem {
  std::size_t token;
  std::string message;
};
using TextCheck = std::optional<TextProblem>;
