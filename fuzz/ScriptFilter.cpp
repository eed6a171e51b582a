#include "fuzz/ScriptFilter.h"

#include <angelscript.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace AngelScript;

namespace fuzz {

namespace {

constexpr std::array<std::string_view, 6> kRefused = {"while",   "for",        "do",
                                                      "include", "GetTexture", "IsPressed"};

bool OneOf(std::string_view token, const std::string_view* begin, const std::string_view* end) {
  for (const std::string_view* word = begin; word != end; ++word)
    if (token == *word) return true;
  return false;
}

// Known fault, until the host refuses it: the script library's parser recurses for each
// level of nesting, and some 5,000 nested parentheses overflow the stack.
constexpr int kDeepestNesting = 1000;

// Known fault, until the host refuses it: the script library fails an assertion when an
// operand of a bitwise or shift operator is void, as in `g() & 1` with `void g()`. Without
// the types at hand, an operand that may be a call counts: one that ends in ")" on the
// left, and on the right one that starts with "(" or "::", or with a name (this and super
// too) followed by "(", "." or "::". `&` before in, out or inout is a reference, and the template
// closing in array<array<int>> x reads as ">>" but has neither.
constexpr std::array<std::string_view, 12> kBitwise = {"&",  "|",  "^",  "<<",  ">>",  ">>>",
                                                       "&=", "|=", "^=", "<<=", ">>=", ">>>="};

struct Token {
  std::string_view text;
  asETokenClass kind;
};

bool MayHaveACallOperand(const std::vector<Token>& tokens, std::size_t at) {
  const auto text = [&](std::size_t n) { return n < tokens.size() ? tokens[n].text : ""; };
  if (text(at) == "&" && (text(at + 1) == "in" || text(at + 1) == "out" || text(at + 1) == "inout"))
    return false;
  if (at > 0 && text(at - 1) == ")") return true;
  if (text(at + 1) == "(" || text(at + 1) == "::") return true;
  const bool name = (at + 1 < tokens.size() && tokens[at + 1].kind == asTC_IDENTIFIER) ||
                    text(at + 1) == "this" || text(at + 1) == "super";
  return name && (text(at + 2) == "(" || text(at + 2) == "." || text(at + 2) == "::");
}

// An engine of its own, only for its tokenizer: what counts as a token does not depend on
// registrations, and none of the engine properties the host sets changes it.
asIScriptEngine* Tokenizer() {
  static asIScriptEngine* engine = [] {
    asIScriptEngine* created = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (!created) {
      std::fprintf(stderr, "fuzz: no script engine for the filter\n");
      std::abort();
    }
    return created;
  }();
  return engine;
}

}  // namespace

bool ScriptTextAllowed(std::string_view text) {
  asIScriptEngine* engine = Tokenizer();
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < text.size();) {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + i, text.size() - i, &length);
    if (length == 0) length = 1;
    if (kind != asTC_WHITESPACE && kind != asTC_COMMENT)
      tokens.push_back({text.substr(i, length), kind});
    i += length;
  }

  int depth = 0;
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view token = tokens[n].text;
    if (token == "(" || token == "[" || token == "{") {
      if (++depth > kDeepestNesting) return false;
    } else if ((token == ")" || token == "]" || token == "}") && depth > 0) {
      --depth;
    }
    const bool word = tokens[n].kind == asTC_IDENTIFIER || tokens[n].kind == asTC_KEYWORD;
    if (word && OneOf(token, kRefused.begin(), kRefused.end())) return false;
    if (OneOf(token, kBitwise.begin(), kBitwise.end()) && MayHaveACallOperand(tokens, n))
      return false;
  }
  return true;
}

}  // namespace fuzz
