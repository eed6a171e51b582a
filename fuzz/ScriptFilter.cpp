#include "fuzz/ScriptFilter.h"

#include <angelscript.h>

#include <array>
#include <cstdio>
#include <cstdlib>

using namespace AngelScript;

namespace fuzz {

namespace {

constexpr std::array<std::string_view, 3> kRefused = {"include", "GetTexture", "IsPressed"};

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
  for (std::size_t i = 0; i < text.size();) {
    asUINT length = 0;
    const asETokenClass kind = engine->ParseToken(text.data() + i, text.size() - i, &length);
    if (length == 0) length = 1;
    const std::string_view token = text.substr(i, length);
    if (kind == asTC_IDENTIFIER || kind == asTC_KEYWORD)
      for (const std::string_view word : kRefused)
        if (token == word) return false;
    i += length;
  }
  return true;
}

}  // namespace fuzz
