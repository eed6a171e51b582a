/*
 * Refuses script sections by their tokens and writes the first problem found to the engine's
 * message stream, at the row and column of the offending token. Checks that need one section alone
 * run first; the check of void operands follows, since it needs what all sections declare.
 */
#include "script/ScriptText.h"

#include "script/VoidOperands.h"

using namespace AngelScript;

namespace {

bool IsModifier(std::string_view token) {
  return token == "shared" || token == "final" || token == "abstract" || token == "external";
}

}  // namespace

TextCheck NameProblem(const std::vector<ScriptToken>& tokens) {
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const ScriptToken& token = tokens[n];
    // A name of 99 characters passes and one of 100 is refused; the index n lets the caller find
    // the token's position.
    if (token.kind == asTC_IDENTIFIER && token.text.size() > kLongestScriptName)
      return TextProblem{n, "Name of " + std::to_string(token.text.size()) +
                                " characters; at most " + std::to_string(kLongestScriptName) +
                                " are allowed"};
    // Only the word after it makes a modifier a name: "shared class A" passes. Comments are not
    // tokens, so one in between hides nothing.
    const bool afterTypeWord =
        n > 0 && (tokens[n - 1].text == "class" || tokens[n - 1].text == "interface");
    if (afterTypeWord && IsModifier(token.text))
      return TextProblem{n, "'" + std::string(token.text) + "' cannot name a class or interface"};
  }
  return std::nullopt;
}

bool TextsFitTheEngine(asIScriptEngine* engine, const std::vector<ScriptSection>& sections) {
  std::vector<std::vector<ScriptToken>> tokens;
  tokens.reserve(sections.size());
  for (const ScriptSection& section : sections) tokens.push_back(CodeTokens(engine, section.text));

  const auto report = [&](std::size_t section, const TextCheck& problem) {
    const ScriptToken& at = tokens[section][problem->token];
    engine->WriteMessage(sections[section].name.c_str(), at.row, at.column, asMSGTYPE_ERROR,
                         problem->message.c_str());
    return false;
  };
  for (std::size_t s = 0; s < sections.size(); ++s) {
    if (TextCheck problem = NameProblem(tokens[s])) return report(s, problem);
    if (TextCheck problem = NestingProblem(tokens[s])) return report(s, problem);
    if (TextCheck problem = NullOperandProblem(tokens[s])) return report(s, problem);
  }
  // Filled from all sections before any is checked, so a section may use what a later one
  // declares.
  VoidCallables voids(engine);
  for (const auto& text : tokens) voids.AddDeclarations(text);
  for (const auto& text : tokens) voids.AddHandles(text);
  for (std::size_t s = 0; s < sections.size(); ++s)
    if (TextCheck problem = VoidOperandProblem(tokens[s], voids)) return report(s, problem);
  return true;
}
