#include "script/guards/ScriptTokens.h"

#include <algorithm>
#include <initializer_list>

using namespace AngelScript;

namespace {

bool StartsWord(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool InWord(char c) { return StartsWord(c) || (c >= '0' && c <= '9'); }

// Operators and punctuation of more than one character, longest first where one starts
// another, as the engine reads them.
constexpr std::string_view kLonger[] = {
    ">>>=", "**=", "<<=", ">>=", ">>>", "**", "+=", "-=", "*=", "/=", "%=", "|=", "&=",
    "^=",   "<<",  ">>",  "::",  "==",  "!=", "<=", ">=", "++", "--", "||", "&&", "^^"};
constexpr std::string_view kSingle = "*/%=|~^;,{}()[]?:<>&!@+-.";

// What is looked up for each token is found by its first character: a token is read in a
// handful of comparisons, not a search of every operator or a hash of its text.
struct Punctuation {
  std::vector<std::string_view> longer[128];  // by first character, in the order above
  bool single[128] = {};
};

const Punctuation& PunctuationTable() {
  static const Punctuation table = [] {
    Punctuation t;
    for (const std::string_view op : kLonger)
      t.longer[static_cast<unsigned char>(op[0])].push_back(op);
    for (const char c : kSingle) t.single[static_cast<unsigned char>(c)] = true;
    return t;
  }();
  return table;
}

// The length of the operator or punctuation that `rest` starts with, longest first, as
// the engine reads it; 0 where the engine must read (numbers, strings, comments, and
// anything else).
std::size_t OperatorLength(std::string_view rest) {
  const char c = rest[0];
  const auto index = static_cast<unsigned char>(c);
  if (index >= 128) return 0;
  if (c == '/' && rest.size() > 1 && (rest[1] == '/' || rest[1] == '*')) return 0;
  if (c == '.' && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '9') return 0;
  if (c == '!' && rest.substr(0, 3) == "!is" && (rest.size() == 3 || !InWord(rest[3]))) return 3;
  const Punctuation& table = PunctuationTable();
  for (const std::string_view op : table.longer[index])
    if (rest.substr(0, op.size()) == op) return op.size();
  return table.single[index] ? 1 : 0;
}

struct TokenFlags {
  std::string_view token;
  std::uint32_t flags;
};

// The flags of each token that has any, by its first character.
struct FlagTable {
  std::vector<TokenFlags> byFirst[128];
};

const FlagTable& Flags() {
  static const FlagTable table = [] {
    std::vector<TokenFlags> all;
    const auto mark = [&](std::initializer_list<std::string_view> tokens, std::uint32_t flag) {
      for (const std::string_view t : tokens) {
        auto known = std::find_if(all.begin(), all.end(),
                                  [t](const TokenFlags& entry) { return entry.token == t; });
        if (known == all.end()) known = all.insert(all.end(), TokenFlags{t, 0});
        known->flags |= flag;
      }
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
    FlagTable t;
    for (const TokenFlags& entry : all)
      t.byFirst[static_cast<unsigned char>(entry.token[0])].push_back(entry);
    return t;
  }();
  return table;
}

std::uint32_t FlagsOf(std::string_view token) {
  const auto index = static_cast<unsigned char>(token[0]);
  if (index >= 128) return 0;
  for (const TokenFlags& entry : Flags().byFirst[index])
    if (entry.token == token) return entry.flags;
  return 0;
}

}  // namespace

// Blanks, words, operators and punctuation are read here and only the rest by the engine's
// tokenizer, which is slow to give them back one at a time: a word is what the engine reads as one
// (a name or a keyword, without unicode names), which the engine only classes.
std::vector<ScriptToken> CodeTokens(asIScriptEngine* engine, std::string_view text) {
  std::vector<ScriptToken> tokens;
  CodeTokens(engine, text, tokens);
  return tokens;
}

void CodeTokens(asIScriptEngine* engine, std::string_view text, std::vector<ScriptToken>& tokens) {
  tokens.clear();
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
}

bool IsPrimitiveTypeWord(std::string_view word) {
  for (const char* name : {"bool", "int", "int8", "int16", "int32", "int64", "uint", "uint8",
                           "uint16", "uint32", "uint64", "float", "double", "void"})
    if (word == name) return true;
  return false;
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
