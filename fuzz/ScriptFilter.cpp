#include "fuzz/ScriptFilter.h"

#include <angelscript.h>

#include <array>
#include <cstdio>
#include <cstdlib>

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
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + i, text.size() - i, &length);
    if (length == 0) length = 1;
    const std::string_view token = text.substr(i, length);
    i += length;
    if (kind == asTC_WHITESPACE || kind == asTC_COMMENT) continue;
    if (token == "(" || token == "[" || token == "{") {
      if (++depth > kDeepestNesting) return false;
    } else if ((token == ")" || token == "]" || token == "}") && depth > 0) {
      --depth;
    }
    if ((kind == asTC_IDENTIFIER || kind == asTC_KEYWORD) &&
        OneOf(token, kRefused.begin(), kRefused.end()))
      return false;
  }
  return true;
}

}  // namespace fuzz
