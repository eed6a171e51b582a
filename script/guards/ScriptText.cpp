#include "script/guards/ScriptText.h"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "script/calls/UserData.h"
#include "script/guards/VoidOperands.h"

using namespace AngelScript;

namespace {

bool IsModifier(std::string_view token) {
  return token == "shared" || token == "final" || token == "abstract" || token == "external";
}

// The tokens without which a check can find nothing, looked for in one pass: most texts
// hold few of them, and each check is a pass of its own over every token.
struct Triggers {
  bool traits = false;         // override, final
  bool hidden = false;         // private, protected
  bool trailingComma = false;  // a comma before a closing brace
  bool null = false;           // the null constant
  bool bitwise = false;        // a bitwise operator
};

Triggers TriggersOf(const std::vector<ScriptToken>& tokens) {
  Triggers found;
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view t = tokens[n].text;
    if (tokens[n].flags & kBitwise) found.bitwise = true;
    if (t == "null") found.null = true;
    if (t == "override" || t == "final") found.traits = true;
    if (t == "private" || t == "protected") found.hidden = true;
    if (t == "," && n + 1 < tokens.size() && tokens[n + 1].text == "}") found.trailingComma = true;
  }
  return found;
}

}  // namespace

struct RegisteredVoidCache;
namespace user_data {
inline constexpr EngineKey kTextChecks{17737};  // the void functions found registered
template <>
struct EngineSlot<kTextChecks> {
  using Type = RegisteredVoidCache;
};
}  // namespace user_data

// What the application declares void, found again only when it has registered more:
// going through every registration for each load would cost a part of each reload.
struct RegisteredVoidCache {
  std::vector<asUINT> counts;
  VoidCallables voids;
  static void Delete(asIScriptEngine* engine) {
    delete user_data::Get<user_data::kTextChecks>(engine);
  }
};

namespace {

const VoidCallables& RegisteredVoids(asIScriptEngine* engine) {
  std::vector<asUINT> counts = {engine->GetGlobalFunctionCount(), engine->GetObjectTypeCount(),
                                engine->GetFuncdefCount()};
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i)
    counts.push_back(engine->GetObjectTypeByIndex(i)->GetMethodCount());
  RegisteredVoidCache* cache = user_data::Get<user_data::kTextChecks>(engine);
  if (!cache) {
    cache = new RegisteredVoidCache{{}, VoidCallables(engine)};  // owned by the engine
    user_data::Set<user_data::kTextChecks>(engine, cache);
    user_data::SetCleanup<user_data::kTextChecks>(engine, RegisteredVoidCache::Delete);
  } else if (cache->counts != counts) {
    cache->voids = VoidCallables(engine);
  }
  cache->counts = std::move(counts);
  return cache->voids;
}

}  // namespace

TextCheck NameProblem(const std::vector<ScriptToken>& tokens) {
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const ScriptToken& token = tokens[n];
    if (token.kind == asTC_IDENTIFIER && token.text.size() > kLongestScriptName)
      return TextProblem{n, "Name of " + std::to_string(token.text.size()) +
                                " characters; at most " + std::to_string(kLongestScriptName) +
                                " are allowed"};
    const bool afterTypeWord =
        n > 0 && (tokens[n - 1].text == "class" || tokens[n - 1].text == "interface");
    if (afterTypeWord && IsModifier(token.text))
      return TextProblem{n, "'" + std::string(token.text) + "' cannot name a class or interface"};
  }
  return std::nullopt;
}

TextCheck TraitProblem(const std::vector<ScriptToken>& tokens) {
  const auto isTrait = [](std::string_view t) {
    return t == "const" || t == "override" || t == "final" || t == "explicit" || t == "property";
  };
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    if (tokens[n].text != "override" && tokens[n].text != "final") continue;
    // Steps back over the whole run of traits: in `A() const final`, k moves from `final` to
    // `const`, leaving `)` at k - 1. Anything else there means the word does not follow a
    // parameter list.
    std::size_t k = n;
    while (k > 0 && isTrait(tokens[k - 1].text)) --k;
    if (k == 0 || tokens[k - 1].text != ")") continue;
    // The parameter list's opening parenthesis, and the name before it.
    std::size_t open = k - 1;
    // Walking backwards, `)` raises the depth and `(` lowers it, so parentheses inside default
    // arguments are passed over. If the list never balances, the loop ends at token 0 and the test
    // below discards the match.
    for (int depth = 0; open > 0; --open) {
      if (tokens[open].text == ")") ++depth;
      if (tokens[open].text == "(" && --depth == 0) break;
    }
    if (tokens[open].text != "(" || open == 0 || tokens[open - 1].kind != asTC_IDENTIFIER) continue;
    // In `class A { A() final {} }` the token before the name is `{`, so no return type was
    // written; in `void g() final` it is `void`, which passes. A name that opens the text is
    // treated as if it followed a brace.
    const std::string_view before = open >= 2 ? tokens[open - 2].text : "{";
    if (before == "{" || before == "}" || before == ";" || before == "private" ||
        before == "protected")
      return TextProblem{n, "'" + std::string(tokens[n].text) +
                                "' cannot be given to a function without a return type"};
  }
  return std::nullopt;
}

TextCheck HiddenConstructorProblem(const std::vector<ScriptToken>& tokens) {
  std::vector<std::string_view> classes;
  for (std::size_t n = 0; n + 1 < tokens.size(); ++n)
    if (tokens[n].text == "class") classes.push_back(tokens[n + 1].text);
  const auto isClass = [&classes](std::string_view name) {
    return std::find(classes.begin(), classes.end(), name) != classes.end();
  };
  for (std::size_t n = 0; n + 3 < tokens.size(); ++n) {
    if (tokens[n].text != "private" && tokens[n].text != "protected") continue;
    if (!isClass(tokens[n + 1].text) || tokens[n + 2].text != "(") continue;
    // The parameter list: one parameter when no comma stands outside brackets.
    std::size_t end = n + 3;
    int depth = 0, commas = 0;
    for (; end < tokens.size(); ++end) {
      const std::string_view t = tokens[end].text;
      if (t == ")" && depth == 0) break;
      if (t == "(" || t == "[" || t == "{" || t == "<") ++depth;
      if (t == ")" || t == "]" || t == "}" || t == ">") --depth;
      if (t == ">>") depth -= 2;
      if (t == "," && depth == 0) ++commas;
    }
    std::size_t type = n + 3;
    if (type < end && tokens[type].text == "const") ++type;
    if (end == tokens.size() || type >= end || commas > 0 || IsPrimitiveTypeWord(tokens[type].text))
      continue;
    return TextProblem{n, "A " + std::string(tokens[n].text) +
                              " constructor cannot take one parameter of an object type"};
  }
  return std::nullopt;
}

TextCheck TrailingCommaProblem(const std::vector<ScriptToken>& tokens) {
  std::vector<bool> enumBraces;  // for each open brace: whether it opens an enum's body
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view t = tokens[n].text;
    if (t == "{") {
      // In `enum E {` the keyword stands two tokens before the brace. Any other brace, even a
      // class body, counts as a possible list.
      enumBraces.push_back(n >= 2 && tokens[n - 2].text == "enum");
    } else if (t == "}") {
      if (!enumBraces.empty()) enumBraces.pop_back();
    } else if (t == "," && n + 1 < tokens.size() && tokens[n + 1].text == "}" &&
               !(enumBraces.empty() || enumBraces.back()) &&
               !(n > 0 && tokens[n - 1].text == "}")) {
      return TextProblem{n, "An initialisation list cannot end with a comma"};
    }
  }
  return std::nullopt;
}

TextCheck ListNullProblem(const std::vector<ScriptToken>& tokens) {
  const auto isText = [](const ScriptToken& token) {
    return token.kind == asTC_VALUE && !token.text.empty() &&
           (token.text[0] == '"' || token.text[0] == '\'');
  };
  for (std::size_t n = 0; n + 4 < tokens.size(); ++n) {
    if (tokens[n].text != "{" || !isText(tokens[n + 1]) || tokens[n + 2].text != ",") continue;
    std::size_t at = n + 3;
    if (tokens[at].text == "@") ++at;
    std::size_t parentheses = 0;
    for (; at < tokens.size() && tokens[at].text == "("; ++at) ++parentheses;
    if (at >= tokens.size() || tokens[at].text != "null") continue;
    // Each parenthesis opened before null has to close again, with `}` right after: `{'a',
    // ((null))}` counts 2 down to 0 and is reported, while `{'a', null == x}` is an expression and
    // passes.
    std::size_t end = at + 1;
    for (; parentheses > 0 && end < tokens.size() && tokens[end].text == ")"; ++end) --parentheses;
    if (parentheses == 0 && end < tokens.size() && tokens[end].text == "}")
      return TextProblem{at,
                         "An initialisation list of keys and values cannot hold null; set "
                         "the key after the list"};
  }
  return std::nullopt;
}

bool TextsFitTheEngine(asIScriptEngine* engine, const std::vector<ScriptSection>& sections) {
  std::deque<std::vector<ScriptToken>> read;  // of the sections whose caller read none
  std::vector<const std::vector<ScriptToken>*> sectionTokens;
  sectionTokens.reserve(sections.size());
  for (const ScriptSection& section : sections) {
    if (section.tokens) {
      sectionTokens.push_back(section.tokens);
    } else {
      sectionTokens.push_back(&read.emplace_back(CodeTokens(engine, section.text)));
    }
  }
  const auto tokensOf = [&sectionTokens](std::size_t s) -> const std::vector<ScriptToken>& {
    return *sectionTokens[s];
  };

  // No code at all would still build where a pre-build callback adds a section of its
  // own (the game adds its shared class), and the empty build would take the place of
  // the running module and its state: it fails as the library fails an empty module.
  bool empty = true;
  for (std::size_t s = 0; s < sections.size(); ++s) empty = empty && tokensOf(s).empty();
  if (empty) {
    engine->WriteMessage(sections.empty() ? "" : sections[0].name.c_str(), 0, 0, asMSGTYPE_ERROR,
                         "Nothing was built in the module");
    return false;
  }

  const auto report = [&](std::size_t section, const TextCheck& problem) {
    const ScriptToken& at = tokensOf(section)[problem->token];
    const TextPosition place = PositionOf(sections[section].text, at);
    engine->WriteMessage(sections[section].name.c_str(), place.row, place.column, asMSGTYPE_ERROR,
                         problem->message.c_str());
    return false;
  };
  // A check skipped for want of its trigger could have found nothing: the first
  // problem reported is the same.
  std::vector<Triggers> triggers;
  triggers.reserve(sections.size());
  bool bitwise = false;
  for (std::size_t s = 0; s < sections.size(); ++s) {
    const std::vector<ScriptToken>& tokens = tokensOf(s);
    const Triggers& found = triggers.emplace_back(TriggersOf(tokens));
    bitwise = bitwise || found.bitwise;
    if (TextCheck problem = NameProblem(tokens)) return report(s, problem);
    if (found.traits)
      if (TextCheck problem = TraitProblem(tokens)) return report(s, problem);
    if (found.hidden)
      if (TextCheck problem = HiddenConstructorProblem(tokens)) return report(s, problem);
    if (found.trailingComma)
      if (TextCheck problem = TrailingCommaProblem(tokens)) return report(s, problem);
    if (found.null)
      if (TextCheck problem = ListNullProblem(tokens)) return report(s, problem);
    if (TextCheck problem = NestingProblem(tokens)) return report(s, problem);
    if (found.null)
      if (TextCheck problem = NullOperandProblem(tokens)) return report(s, problem);
  }
  // What may return void is only asked where a bitwise operator could take it.
  if (!bitwise) return true;
  VoidCallables voids(&RegisteredVoids(engine));
  for (std::size_t s = 0; s < sections.size(); ++s) voids.AddDeclarations(tokensOf(s));
  for (std::size_t s = 0; s < sections.size(); ++s) voids.AddHandles(tokensOf(s));
  for (std::size_t s = 0; s < sections.size(); ++s)
    if (triggers[s].bitwise)
      if (TextCheck problem = VoidOperandProblem(tokensOf(s), voids)) return report(s, problem);
  return true;
}
