/*
 * Finds operands of bitwise and shift operators that may be void, going by names alone.
 * VoidCallables gathers the function names, function types and operator tokens declared void, from
 * the engine's registrations or from script tokens, and passes lookups it cannot answer to an
 * optional base object. VoidOperandProblem takes each such operator, widens to the left and right
 * to find its operands, and searches both for a call or operator in those sets. Classes and
 * overloads are not told apart, so a name declared void once counts as void wherever it is called.
 */
#include "script/guards/VoidOperands.h"

#include <array>
#include <cstddef>
#include <limits>
#include <utility>

using namespace AngelScript;

namespace {

// The operator that each operator method serves (see the script manual's operator
// overloads); opCall makes any call one.
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kOperatorMethods = {{
    {"opNeg", "-"},         {"opCom", "~"},           {"opPreInc", "++"},
    {"opPreDec", "--"},     {"opPostInc", "++"},      {"opPostDec", "--"},
    {"opEquals", "=="},     {"opEquals", "!="},       {"opCmp", "<"},
    {"opCmp", "<="},        {"opCmp", ">"},           {"opCmp", ">="},
    {"opAssign", "="},      {"opHndlAssign", "="},    {"opAddAssign", "+="},
    {"opSubAssign", "-="},  {"opMulAssign", "*="},    {"opDivAssign", "/="},
    {"opModAssign", "%="},  {"opPowAssign", "**="},   {"opAndAssign", "&="},
    {"opOrAssign", "|="},   {"opXorAssign", "^="},    {"opShlAssign", "<<="},
    {"opShrAssign", ">>="}, {"opUShrAssign", ">>>="}, {"opAdd", "+"},
    {"opSub", "-"},         {"opMul", "*"},           {"opDiv", "/"},
    {"opMod", "%"},         {"opPow", "**"},          {"opAnd", "&"},
    {"opOr", "|"},          {"opXor", "^"},           {"opShl", "<<"},
    {"opShr", ">>"},        {"opUShr", ">>>"},
}};

// The largest index value, which no token can have, marks tokens that are not brackets or have no
// partner.
constexpr std::size_t kUnmatched = std::numeric_limits<std::size_t>::max();

// Pairs brackets by nesting alone, not by kind, and records both directions: `g ( )` gives
// match[1] = 2 and match[2] = 1. A closer with nothing open stays unmatched.
std::vector<std::size_t> MatchingBrackets(const std::vector<ScriptToken>& tokens) {
  std::vector<std::size_t> match(tokens.size(), kUnmatched);
  std::vector<std::size_t> open;
  for (std::size_t n = 0; n < tokens.size(); ++n) {
    if (tokens[n].flags & kOpener) {
      open.push_back(n);
    } else if ((tokens[n].flags & kCloser) && !open.empty()) {
      match[n] = open.back();
      match[open.back()] = n;
      open.pop_back();
    }
  }
  return match;
}

}  // namespace

VoidCallables::VoidCallables(asIScriptEngine* engine) {
  const auto isVoid = [](asIScriptFunction* f) {
    return f && f->GetReturnTypeId() == asTYPEID_VOID;
  };
  for (asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
    if (asIScriptFunction* f = engine->GetGlobalFunctionByIndex(i); isVoid(f))
      AddFunction(f->GetName());
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
    asITypeInfo* type = engine->GetObjectTypeByIndex(i);
    for (asUINT m = 0; m < type->GetMethodCount(); ++m)
      if (asIScriptFunction* f = type->GetMethodByIndex(m, false); isVoid(f))
        AddFunction(f->GetName());
    for (asUINT d = 0; d < type->GetChildFuncdefCount(); ++d)
      if (asITypeInfo* def = type->GetChildFuncdef(d); def && isVoid(def->GetFuncdefSignature()))
        functionTypes.insert(def->GetName());
  }
  for (asUINT i = 0; i < engine->GetFuncdefCount(); ++i)
    if (asITypeInfo* def = engine->GetFuncdefByIndex(i); def && isVoid(def->GetFuncdefSignature()))
      functionTypes.insert(def->GetName());
}

void VoidCallables::AddFunction(std::string_view name) {
  names.emplace(name);
  if (name == "opCall") voidCallOperator = true;
  if (name == "opIndex" || name == "get_opIndex") operators.emplace("[");
  std::string_view method = name;
  // Reversed operators end in `_r`: `opAdd_r` becomes `opAdd` and marks `+`. The length test keeps
  // the subtraction from wrapping round on shorter names.
  if (method.size() > 2 && method.substr(method.size() - 2) == "_r") method.remove_suffix(2);
  // No early exit, since one method can serve several tokens: a void opCmp marks `<`, `<=`, `>`
  // and `>=`.
  for (const auto& [op, token] : kOperatorMethods)
    if (method == op) operators.emplace(token);
}

void VoidCallables::AddDeclarations(const std::vector<ScriptToken>& tokens) {
  for (std::size_t n = 0; n + 2 < tokens.size(); ++n) {
    if (tokens[n].text != "void" || tokens[n + 1].kind != asTC_IDENTIFIER ||
        tokens[n + 2].text != "(")
      continue;
    // `funcdef void F()` names a type and not something to call, so F is kept apart and matters
    // once a handle such as `F@ h` is declared.
    if (n > 0 && tokens[n - 1].text == "funcdef")
      functionTypes.emplace(tokens[n + 1].text);
    else
      AddFunction(tokens[n + 1].text);
  }
}

void VoidCallables::AddHandles(const std::vector<ScriptToken>& tokens) {
  for (std::size_t n = 0; n + 2 < tokens.size(); ++n)
    if (tokens[n].kind == asTC_IDENTIFIER && IsFunctionType(tokens[n].text) &&
        tokens[n + 1].text == "@" && tokens[n + 2].kind == asTC_IDENTIFIER)
      names.emplace(tokens[n + 2].text);
}

TextCheck VoidOperandProblem(const std::vector<ScriptToken>& tokens, const VoidCallables& voids) {
  const std::vector<std::size_t> match = MatchingBrackets(tokens);
  const auto text = [&](std::size_t n) { return n < tokens.size() ? tokens[n].text : ""; };

  // The first call or operator in tokens [from, to) that may give a void value.
  const auto voidIn = [&](std::size_t from, std::size_t to, std::string_view op) -> TextCheck {
    const std::string operand = "An operand of '" + std::string(op) + "' ";
    for (std::size_t k = from; k < to; ++k) {
      const bool call = k + 1 < to && text(k + 1) == "(";
      if (call && tokens[k].kind == asTC_IDENTIFIER &&
          (voids.IsVoidName(tokens[k].text) || voids.AnyCallMayBeVoid()))
        return TextProblem{
            k, operand + "calls '" + std::string(tokens[k].text) + "', which returns void"};
      // A `(` right after `)` or `]` calls the result of an expression, as in `handlers[0]() & 1`.
      // There is no name to look up, so it is refused whatever the handle returns.
      if (call && (text(k) == ")" || text(k) == "]"))
        return TextProblem{k, operand + "calls a function handle, which may return void"};
      if (tokens[k].kind == asTC_KEYWORD && voids.IsVoidOperator(tokens[k].text))
        return TextProblem{
            k, operand + "uses '" + std::string(tokens[k].text) + "', which a class declares void"};
    }
    return std::nullopt;
  };

  for (std::size_t n = 0; n < tokens.size(); ++n) {
    const std::string_view op = tokens[n].text;
    if (!(tokens[n].flags & kBitwise)) continue;
    // A reference parameter, not an operator.
    if (op == "&" && (text(n + 1) == "in" || text(n + 1) == "out" || text(n + 1) == "inout"))
      continue;
    // In `int x = g() & 1;` the walk starts from `&` at 6, jumps from `)` at 5 to `(` at 4, takes
    // g at 3 and stops at `=`, so the left operand is tokens 3 to 5. Arithmetic and comparison
    // tokens do not stop it, so the range can be wider than the true operand.
    std::size_t lo = n;
    while (lo > 0) {
      const std::string_view t = tokens[lo - 1].text;
      // A block before the operand is a statement of its own: only groups are passed.
      if ((t == ")" || t == "]") && match[lo - 1] != kUnmatched) {
        lo = match[lo - 1];
        continue;
      }
      if (tokens[lo - 1].flags & (kOpener | kCloser | kOperandEnd)) break;
      --lo;
    }
    std::size_t hi = n + 1;
    while (hi < tokens.size()) {
      const std::string_view t = tokens[hi].text;
      // Jumping past the closer keeps commas and other stop tokens inside a call's arguments from
      // ending the operand. An unmatched opener falls through to the flag test and ends the walk.
      if ((t == "(" || t == "[") && match[hi] != kUnmatched) {
        hi = match[hi] + 1;
        continue;
      }
      if (tokens[hi].flags & (kOpener | kCloser | kOperandEnd)) break;
      ++hi;
    }
    if (TextCheck problem = voidIn(lo, n, op)) return problem;
    if (TextCheck problem = voidIn(n + 1, hi, op)) return problem;
  }
  return std::nullopt;
}
