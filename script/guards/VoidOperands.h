#pragma once
// A void operand of a bitwise or shift operator (& | ^ << >> >>> and their compound
// assignments) fails an internal assertion of the script library: `void g() {}
// int x = g() & 1;` stops the program instead of giving a compile error. Without the
// types at hand, an operand counts as void when it calls a function or method declared
// void (in the texts or by the application), a handle of a void function type, or an
// operator that a class declares void; such texts are refused before the build.

#include <angelscript.h>

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "script/guards/ScriptTokens.h"

class VoidCallables {
 public:
  // The application's void functions, methods and function types.
  explicit VoidCallables(AngelScript::asIScriptEngine* engine);
  // Those of the texts, on top of the application's in `base`, which must outlive this.
  explicit VoidCallables(const VoidCallables* application) : base(application) {}
  // What one text declares void; then, once all are added, the handles it declares of
  // void function types (those may be declared in any of the texts).
  void AddDeclarations(const std::vector<ScriptToken>& tokens);
  void AddHandles(const std::vector<ScriptToken>& tokens);

  bool IsVoidName(std::string_view name) const {
    return names.count(std::string(name)) != 0 || (base && base->IsVoidName(name));
  }
  bool IsVoidOperator(std::string_view op) const {
    return operators.count(std::string(op)) != 0 || (base && base->IsVoidOperator(op));
  }
  bool AnyCallMayBeVoid() const { return voidCallOperator || (base && base->AnyCallMayBeVoid()); }

 private:
  void AddFunction(std::string_view name);
  bool IsFunctionType(std::string_view name) const {
    return functionTypes.count(std::string(name)) != 0 || (base && base->IsFunctionType(name));
  }

  const VoidCallables* base = nullptr;
  std::unordered_set<std::string> names;
  std::unordered_set<std::string> functionTypes;
  std::unordered_set<std::string> operators;  // operator tokens, "+", "[", ...
  bool voidCallOperator = false;              // some class has a void opCall
};

TextCheck VoidOperandProblem(const std::vector<ScriptToken>& tokens, const VoidCallables& voids);
