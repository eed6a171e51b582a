#include "script/ScriptTokens.h"

#include <initializer_list>
#include <unordered_map>

using namespace AngelScript;

namespace {

bool StartsWord(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool InWord(char c) { return StartsWord(c) || (c >= '0' && c <= '9'); }

// Characters that are a token of their own, the start of no longer one.
bool IsPunctuation(char c) {
  switch (c) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}':
    case ';':
    case ',':
    case '?':
    case '@':
    case '~':
      return true;
    default:
      return false;
  }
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

// Blanks, words and single punctuation are read here and only the rest by the engine's tokenizer,
// which is slow to give them back one at a time: a word is what the engine reads as one (a name or
// a keyword, without unicode names), and each distinct word is classed by the engine once.
std::vector<ScriptToken> CodeTokens(asIScriptEngine* engine, std::string_view text) {
  std::vector<ScriptToken> tokens;
  struct Word {
    asETokenClass kind;
    std::uint32_t flags;
  };
  std::unordered_map<std::string_view, Word> words;
  tokens.reserve(text.size() / 4);
  int row = 1;
  int column = 1;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (c == '\n') {
        ++row;
        column = 1;
      } else {
        ++column;
      }
      ++at;
      continue;
    }
    asUINT length = 0;
    asETokenClass kind;
    std::uint32_t flags = 0;
    if (StartsWord(c)) {
      while (at + length < text.size() && InWord(text[at + length])) ++length;
      const std::string_view word = text.substr(at, length);
      auto known = words.find(word);
      if (known == words.end()) {
        const asETokenClass wordKind = engine->ParseToken(word.data(), word.size());
        known =
            words.emplace(word, Word{wordKind, wordKind == asTC_KEYWORD ? FlagsOf(word) : 0}).first;
      }
      kind = known->second.kind;
      flags = known->second.flags;
    } else if (IsPunctuation(c)) {
      length = 1;
      kind = asTC_KEYWORD;
      flags = FlagsOf(text.substr(at, 1));
    } else {
      kind = engine->ParseToken(text.data() + at, text.size() - at, &length);
      if (length == 0) break;
      // An unterminated heredoc string is given one character more than is left.
      if (length > text.size() - at) length = static_cast<asUINT>(text.size() - at);
      if (kind == asTC_KEYWORD) flags = FlagsOf(text.substr(at, length));
    }
    const std::string_view token = text.substr(at, length);
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT)
      tokens.push_back({token, kind, row, column, flags});
    for (const char t : token) {
      if (t == '\n') {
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
