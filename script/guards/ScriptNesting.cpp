// Limits on nesting and on operator chains (see script/ScriptText.h).

#include <string>
#include <vector>

#include "script/guards/ScriptText.h"

using namespace AngelScript;

namespace {

// Operators met in the expression being read. Only one expression costs the library
// dearly: the items of a list, the declarations of one statement and the values of an
// enum are built one by one, however many there are.
struct Chains {
  int conditionals = 0;
  int assignments = 0;
  int conditions = 0;
};

struct Level {
  char bracket = 0;     // ( [ {, or none at the text's top level
  bool lambda = false;  // the body of an anonymous function
  bool list = false;    // an initialisation list
  int controls = 0;     // if, else, while, for, do met directly at this level
  int commas = 0;
  Chains start;  // where the level's expressions start counting: ( and [ go on from
                 // the expression around them, the items of a list or a block from none
  Chains chains;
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

  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view t = tokens[n].text;
    const std::uint32_t flags = tokens[n].flags;
    const bool opener = flags & kOpener;
    bool bodyNext = false;  // this closes the parameters of an anonymous function
    if (opener) {
      Level level;
      level.bracket = t[0];
      level.lambda = t == "{" && lambdaBodyNext;
      // A list follows `=` (a declaration's) or stands where a value may (an argument, an
      // item of a list around it); a brace after anything else opens a block.
      const std::string_view before = n > 0 ? tokens[n - 1].text : "";
      level.list = t == "{" && !level.lambda &&
                   (before == "=" || before == "(" || before == "[" || before == "," ||
                    (before == "{" && open.back().list));
      if (t != "{") level.start = open.back().chains;
      level.chains = level.start;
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
      const Level closed = open.back();
      open.pop_back();
      // A bracket's operators belong to the expression around it, and so does an
      // anonymous function or a list within it; a block ends the statement it is in.
      if (closed.bracket != '{')
        open.back().chains = closed.chains;
      else if (!closed.lambda && !closed.list)
        open.back().chains = open.back().start;
    } else if (t == "," && open.back().bracket == '(') {
      if (++open.back().commas >= kMostArguments)
        return TextProblem{n, TooMany("arguments or parameters", kMostArguments, "in one list")};
    } else if (t == "," && open.back().bracket != '[') {
      open.back().chains = open.back().start;  // the next item, declaration or value
    } else if (t == ";") {
      open.back().chains = open.back().start;
    } else if (flags & kControl) {
      ++open.back().controls;
      if (++depth > kDeepestStatements)
        return TextProblem{n, Nested("Statements and brackets", kDeepestStatements)};
    }
    lambdaBodyNext = bodyNext;

    Chains& chains = open.back().chains;
    if (t == "?" && ++chains.conditionals > kMostConditionals)
      return TextProblem{n,
                         TooMany("conditional operators", kMostConditionals, "in one statement")};
    if ((flags & kAssignment) && ++chains.assignments > kMostAssignments)
      return TextProblem{n, TooMany("assignments", kMostAssignments, "in one statement")};
    if ((flags & kCondition) && ++chains.conditions > kMostConditions)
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
