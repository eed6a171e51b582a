#include "script/guards/ScriptTokens.h"

#include <initializer_list>
#include <unordered_map>

using namespace AngelScript;

namespace {

bool StartsWord(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool InWord(char c) { return StartsWord(c) || (c >= '0' && c <= '9'); }

// The length of the operator or punctuation that `rest` starts with, longest first, as
// the engine reads it; 0 where the engine must read (numbers, strings, comments, and
// anything else).
std::size_t OperatorLength(std::string_view rest) {
  static constexpr std::string_view kLonger[] = {
      ">>>=", "**=", "<<=", ">>=", ">>>", "**", "+=", "-=", "*=", "/=", "%=", "|=", "&=",
      "^=",   "<<",  ">>",  "::",  "==",  "!=", "<=", ">=", "++", "--", "||", "&&", "^^"};
  static constexpr std::string_view kSingle = "*/%=|~^;,{}()[]?:<>&!@+-.";
  const char c = rest[0];
  if (c == '/' && rest.size() > 1 && (rest[1] == '/' || rest[1] == '*')) return 0;
  if (c == '.' && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9') return 0;
  if (c == '!' && rest.substr(0, 3) == "!is" && (rest.size() == 3 || !InWord(rest[3]))) return 3;
  for (const std::string_view op : kLonger)
    if (op[0] == c && rest.substr(0, op.size()) == op) return op.size();
  return kSingle.find(c) != std::string_view::npos ? 1 : 0;
}

std::uint32_t FlagsOf(std::string_view token) {
  static const std::unordered_map<std::string_view, std::uint32_t> table = [] {
    std::unordered_map<std::string_view, std::uint32_t> flags;
    const auto mark = [&](std::initializer_list<std::string_view> tokens, std::uint32_t flag) {
      for (const std::string_view t : tokens) flags[t] |= flag;
    };
    mark({"(", "[", "{"}, kOpener);
    mark({")", "]", "}"}, kCloser);
    mark({"if", "else", "while", "for", "do"}, kControl);
    mark({"=", "+=", "-=", "*=", "/=", "%=", "**=", "&=", "|=", "^=", "<<=", ">>=", ">>>="},
         kAssignment | kOperandEnd);
    mark({"&&", "||", "^^", "and", "or", "xor"}, kCondition | kOperandEnd);
    mark({"==", "!=", "<", "<=", ">", ">=", "is", "!is"}, kCondition);
    mark({"&", "|", "^", "<<", ">>", ">>>", "&=", "|=", "^=", "<<=", ">>=", ">>>="}, kBitwise);
    mark({";", ",", "?", ":", "{", "}", "return", "if", "else", "while", "for", "do", "switch",
          "case", "default", "break", "continue"},
         kOperandEnd);
    return flags;
  }();
  const auto found = table.find(token);
  return found == table.end() ? 0 : found->second;
}

}  // namespace

// Blanks, words, operators and punctuation are read here and only the rest by the engine's
// tokenizer, which is slow to give them back one at a time: a word is what the engine reads as one
// (a name or a keyword, without unicode names), which the engine only classes.
std::vector<ScriptToken> CodeTokens(asIScriptEngine* engine, std::string_view text) {
  std::vector<ScriptToken> tokens;
  tokens.reserve(text.size() / 4);
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at;
      continue;
    }
    asUINT length = 0;
    asETokenClass kind;
    std::uint32_t flags = 0;
    if (StartsWord(c)) {
      while (at + length < text.size() && InWord(text[at + length])) ++length;
      const std::string_view word = text.substr(at, length);
      kind = engine->ParseToken(word.data(), word.size());
      if (kind == asTC_KEYWORD) flags = FlagsOf(word);
    } else if (const std::size_t op = OperatorLength(text.substr(at))) {
      length = static_cast<asUINT>(op);
      kind = asTC_KEYWORD;
      flags = FlagsOf(text.substr(at, op));
    } else {
      kind = engine->ParseToken(text.data() + at, text.size() - at, &length);
      if (length == 0) break;
      // An unterminated heredoc string is given one character more than is left.
      if (length > text.size() - at) length = static_cast<asUINT>(text.size() - at);
      if (kind == asTC_KEYWORD) flags = FlagsOf(text.substr(at, length));
    }
    const std::string_view token = text.substr(at, length);
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT) tokens.push_back({token, kind, flags});
    at += length;
  }
  return tokens;
}

TextPosition PositionOf(std::string_view text, const ScriptToken& token) {
  TextPosition position{1, 1};
  const std::size_t end = static_cast<std::size_t>(token.text.data() - text.data());
  for (std::size_t at = 0; at < end && at < text.size(); ++at) {
    if (text[at] == '\n') {
      ++position.row;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}
