#pragma once
// Checks on script texts before the engine builds them. The script library stops or
// crashes the whole program on some texts that it should refuse with a compile error;
// the host refuses those itself, with an error message at the place, like any compile
// error. The checks run over a script and every file it includes.

#include <angelscript.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "script/guards/ScriptTokens.h"

struct ScriptSection {
  std::string name;       // as the engine reports it
  std::string_view text;  // not owned
  // The text's code tokens where the caller has read them already (not owned); read here
  // otherwise.
  const std::vector<ScriptToken>* tokens = nullptr;
};

// Writes an error message through the engine for the first problem found and returns
// false; true when the texts may be built.
bool TextsFitTheEngine(AngelScript::asIScriptEngine* engine,
                       const std::vector<ScriptSection>& sections);

// A type name of 100 characters or more fails an internal assertion, and a class or
// interface named with one of the modifier words ("class shared {}") crashes the build.
constexpr std::size_t kLongestScriptName = 99;
TextCheck NameProblem(const std::vector<ScriptToken>& tokens);

// A member without a return type (as a constructor is written) declared override or final
// fails an internal assertion: `class A { A() final {} }`, `class A { g() override {} }`.
TextCheck TraitProblem(const std::vector<ScriptToken>& tokens);

// A private or protected constructor of one parameter of an object type fails an internal
// assertion wherever code outside the class converts through it, and a conversion need
// not be written as a call (`class B { protected B(const string&in s) {} }` with
// `B b = "x";`): such a constructor is refused where it is declared.
TextCheck HiddenConstructorProblem(const std::vector<ScriptToken>& tokens);

// An initialisation list whose last element is empty, as a trailing comma makes it
// (`array<int> a = {1, 2,};`), is built one element short, and creating the array then
// reads past the list's memory. A comma right after a sub-list (`{{1}, }`) is harmless,
// and so is the trailing comma of an enum.
TextCheck TrailingCommaProblem(const std::vector<ScriptToken>& tokens);

// A null value in a list of key and value pairs (`dictionary d = {{'a', null}, {'b', 1}}`)
// is laid out wrongly by the compiler: the entries after it overlap, and the list's
// strings are then freed from garbage. Refused where the key is a string constant, the
// way such lists are written; `d.set('a', null)` after the list does the same.
TextCheck ListNullProblem(const std::vector<ScriptToken>& tokens);

// The parser and the compiler recurse once per level of nesting and overflow the call
// stack on deep texts; long chains of some operators and nested template types take
// minutes to build. Each limit is far below where the library fails and far above what
// a script needs. A chain is counted in one expression, brackets and anonymous functions
// within it included: the values of an enum, the declarations of one statement and the
// items of a list are built one by one, however many there are.
constexpr int kDeepestBrackets = 256;     // ( [ {
constexpr int kDeepestStatements = 1024;  // brackets plus if, else, while, for, do
constexpr int kDeepestLambdas = 16;
constexpr int kMostArguments = 64;  // in one pair of parentheses
constexpr int kDeepestTemplates = 8;
constexpr int kMostConditionals = 64;  // ?: in one expression
constexpr int kMostAssignments = 64;   // in one expression
constexpr int kMostConditions = 256;   // comparisons and logical operators in one expression
TextCheck NestingProblem(const std::vector<ScriptToken>& tokens);

// Arithmetic on the null constant crashes the build: `-null`, `~(null)`, `null++`,
// `null * null`, `null = null`, and so on with a condition whose branches are null.
TextCheck NullOperandProblem(const std::vector<ScriptToken>& tokens);
