// Operators whose operands are the null constant (see script/ScriptText.h).

#include <limits>
#include <string>
#include <vector>

#include "script/guards/ScriptText.h"

using namespace AngelScript;

namespace {

constexpr std::size_t kUnmatched = std::numeric_limits<std::size_t>::max();

bool IsPrefixable(std::string_view t) { return t == "-" || t == "~" || t == "++" || t == "--"; }

// Operators that fail on two null operands; comparing for (in)equality and identity is fine,
// and a compound assignment is refused by the compiler as it should be.
bool FailsOnTwoNulls(std::string_view t) {
  return t == "+" || t == "-" || t == "*" || t == "/" || t == "%" || t == "**" || t == "&" ||
         t == "|" || t == "^" || t == "<<" || t == ">>" || t == ">>>" || t == "<" || t == "<=" ||
         t == ">" || t == ">=" || t == "&&" || t == "||" || t == "^^" || t == "and" || t == "or" ||
         t == "xor" || t == "=";
}

class NullScan {
 public:
  explicit NullScan(const std::vector<ScriptToken>& code)
      : tokens(code), match(code.size(), kUnmatched) {
    std::vector<std::size_t> open;
    for (std::size_t n = 0; n < tokens.size(); ++n) {
      if (tokens[n].text == "(") {
        open.push_back(n);
      } else if (tokens[n].text == ")" && !open.empty()) {
        match[n] = open.back();
        match[open.back()] = n;
        open.pop_back();
      }
    }
  }

  // Whether tokens [from, to) are null: the constant, in parentheses, or a condition
  // whose two branches are null.
  bool IsNull(std::size_t from, std::size_t to) const {
    while (to - from >= 2 && tokens[from].text == "(" && match[from] == to - 1) {
      ++from;
      --to;
    }
    if (to - from == 1) return tokens[from].text == "null";
    std::size_t question = kUnmatched;
    int depth = 0;
    for (std::size_t k = from; k < to; ++k) {
      const std::string_view t = tokens[k].text;
      if (tokens[k].flags & kOpener) ++depth;
      if (tokens[k].flags & kCloser) --depth;
      if (depth != 0) continue;
      if (t == "?" && question == kUnmatched) question = k;
      if (t == ":" && question != kUnmatched) return IsNull(question + 1, k) && IsNull(k + 1, to);
    }
    return false;
  }
  // The operand that starts at n (a null or a parenthesised group), or ends at n.
  bool NullFrom(std::size_t n) const {
    if (n >= tokens.size()) return false;
    if (tokens[n].text == "null") return true;
    return tokens[n].text == "(" && match[n] != kUnmatched && IsNull(n, match[n] + 1);
  }
  bool NullUpTo(std::size_t n) const {
    if (tokens[n].text == "null") return true;
    return tokens[n].text == ")" && match[n] != kUnmatched && IsNull(match[n], n + 1);
  }
  // Whether the token before n ends an operand, so that an operator at n is binary.
  bool AfterOperand(std::size_t n) const {
    if (n == 0) return false;
    const ScriptToken& before = tokens[n - 1];
    return before.kind == asTC_IDENTIFIER || before.kind == asTC_VALUE || before.text == ")" ||
           before.text == "]" || before.text == "null" || before.text == "true" ||
           before.text == "false" || before.text == "this";
  }

 private:
  const std::vector<ScriptToken>& tokens;
  std::vector<std::size_t> match;
};

}  // namespace

TextCheck NullOperandProblem(const std::vector<ScriptToken>& tokens) {
  const NullScan scan(tokens);
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view t = tokens[n].text;
    if (tokens[n].kind != asTC_KEYWORD) continue;
    // Only an operator next to a null or a parenthesis can take null.
    const auto nullish = [&](std::size_t k) {
      if (k >= tokens.size()) return false;
      const char first = tokens[k].text[0];
      return first == 'n' || first == '(' || first == ')';
    };
    if (!nullish(n + 1) && (n == 0 || !nullish(n - 1))) continue;
    const bool binary = scan.AfterOperand(n);
    bool fails = false;
    if (IsPrefixable(t) && !binary) fails = scan.NullFrom(n + 1);
    if ((t == "++" || t == "--") && binary) fails = scan.NullUpTo(n - 1);
    if (FailsOnTwoNulls(t) && binary) fails = scan.NullUpTo(n - 1) && scan.NullFrom(n + 1);
    if (fails) return TextProblem{n, "'" + std::string(t) + "' cannot take null as its operand"};
  }
  return std::nullopt;
}
