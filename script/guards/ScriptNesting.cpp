// Limits on nesting and on operator chains (see script/ScriptText.h).

#include <string>
#include <vector>

#include "script/guards/ScriptText.h"

using namespace AngelScript;

namespace {

struct Level {
  bool parenthesis = false;
  bool lambda = false;  // the body of an anonymous function
  int controls = 0;     // if, else, while, for, do met directly at this level
  int commas = 0;
};

// Words that may stand between the names of nested template types: array<const ns::T<...
bool ContinuesTemplate(const ScriptToken& t) {
  return t.kind == asTC_IDENTIFIER || t.text == "<" || t.text == "::" || t.text == "const";
}

std::string Nested(const char* what, int limit) {
  return std::string(what) + " nested more than " + std::to_string(limit) + " deep";
}

std::string TooMany(const char* what, int limit, const char* where) {
  return "More than " + std::to_string(limit) + " " + what + " " + where;
}

}  // namespace

TextCheck NestingProblem(const std::vector<ScriptToken>& tokens) {
  std::vector<Level> open(1);  // the text's top level, then one per open bracket
  int depth = 0;               // brackets plus the controls of every open level
  int lambdas = 0;
  int templates = 0;
  std::size_t lambdaParenthesis = 0;  // the level of `function(`'s parenthesis, or 0
  bool lambdaBodyNext = false;
  int conditionals = 0, assignments = 0, conditions = 0;  // in the current statement
  const auto statementEnds = [&] { conditionals = assignments = conditions = 0; };

  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view t = tokens[n].text;
    const std::uint32_t flags = tokens[n].flags;
    const bool opener = flags & kOpener;
    bool bodyNext = false;  // this closes the parameters of an anonymous function
    if (opener) {
      Level level;
      level.parenthesis = t == "(";
      level.lambda = t == "{" && lambdaBodyNext;
      open.push_back(level);
      if (n > 0 && tokens[n - 1].text == "function" && t == "(") lambdaParenthesis = open.size();
      if (static_cast<int>(open.size()) - 1 > kDeepestBrackets)
        return TextProblem{n, Nested("Brackets", kDeepestBrackets)};
      if (level.lambda && ++lambdas > kDeepestLambdas)
        return TextProblem{n, Nested("Anonymous functions", kDeepestLambdas)};
      if (++depth > kDeepestStatements)
        return TextProblem{n, Nested("Statements and brackets", kDeepestStatements)};
    } else if ((flags & kCloser) && open.size() > 1) {
      bodyNext = t == ")" && lambdaParenthesis == open.size();
      if (bodyNext) lambdaParenthesis = 0;
      depth -= 1 + open.back().controls;
      if (open.back().lambda) --lambdas;
      open.pop_back();
    } else if (t == "," && open.back().parenthesis) {
      if (++open.back().commas >= kMostArguments)
        return TextProblem{n, TooMany("arguments or parameters", kMostArguments, "in one list")};
    } else if (flags & kControl) {
      ++open.back().controls;
      if (++depth > kDeepestStatements)
        return TextProblem{n, Nested("Statements and brackets", kDeepestStatements)};
    }
    lambdaBodyNext = bodyNext;
    if (t == "{" || t == "}" || t == ";") statementEnds();

    if (t == "?" && ++conditionals > kMostConditionals)
      return TextProblem{n,
                         TooMany("conditional operators", kMostConditionals, "in one statement")};
    if ((flags & kAssignment) && ++assignments > kMostAssignments)
      return TextProblem{n, TooMany("assignments", kMostAssignments, "in one statement")};
    if ((flags & kCondition) && ++conditions > kMostConditions)
      return TextProblem{
          n, TooMany("comparisons and logical operators", kMostConditions, "in one statement")};

    if (t == "<" && n > 0 && tokens[n - 1].kind == asTC_IDENTIFIER) {
      if (++templates > kDeepestTemplates)
        return TextProblem{n, Nested("Template types", kDeepestTemplates)};
    } else if (!ContinuesTemplate(tokens[n])) {
      templates = 0;
    }
  }
  return std::nullopt;
}
