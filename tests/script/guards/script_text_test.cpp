// Texts on which the script library crashes, aborts or hangs instead of giving a compile
// error: the host refuses them before the build, with a message at the place, and keeps
// the running module. Texts just inside the limits and ordinary uses still build.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/ApiDeclarations.h"
#include "app/ScriptInterface.h"
#include "script/guards/ScriptText.h"
#include "script/guards/ScriptTokens.h"
#include "script/reload/reload_fixture.h"
#include "script/types/ScriptDictionary.h"

using namespace AngelScript;

namespace {

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Parameters need distinct names, so `int a` alone gets its index appended: three of them give
// `int a0,int a1,int a2`, while three of `1` give `1,1,1`.
std::string List(const std::string& item, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += (i ? "," : "") + item + (item == "int a" ? std::to_string(i) : "");
  return text;
}

// `first`, `first + 1`, ... `first + count - 1`, each put in `pattern` at `#`, joined by
// `separator`.
std::string Numbered(const std::string& pattern, int count, const std::string& separator,
                     int first = 0) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    std::string item = pattern;
    // Every `#` in the item gets the same number, so `V# = # * 2` becomes `V3 = 3 * 2` for 3. The
    // digits put in contain no `#`, so the loop ends.
    for (std::size_t at; (at = item.find('#')) != std::string::npos;)
      item.replace(at, 1, std::to_string(i));
    text += (i > first ? separator : "") + item;
  }
  return text;
}

// `int` wrapped `depth` times: a depth of 2 gives `array<array<int>>`.
std::string Templates(int depth) { return Repeat("array<", depth) + "int" + Repeat(">", depth); }

// Each level declares its own `g` inside the body of the one before. The `};` closes a body and
// ends the declaration that holds it, so both repeats must use the same depth.
std::string Lambdas(int depth) {
  return "funcdef void F(); void f() { F@ g = " + Repeat("function() { F@ g = ", depth) + "null;" +
         Repeat("};", depth) + " }";
}

// `message` is a part of the expected error, not the whole of it, and `what` labels the case when
// it fails.
struct Refused {
  const char* what;
  std::string text;
  const char* message;
};

class ScriptTextTest : public ReloadTest {
 protected:
  // The caller must first load a module that declares `kept` as 1. The refused texts do not
  // declare it, so reading it back as 1 shows that the earlier module is still the running one.
  void ExpectRefused(const std::string& text, const std::string& message, const char* what) {
    // Without this, an error left by the previous case could satisfy the searches below.
    h.ClearOutput();
    EXPECT_FALSE(Load(text)) << what;
    EXPECT_NE(h.Err().find("Angelscript error (test.as:"), std::string::npos) << what << h.Err();
    EXPECT_NE(h.Err().find(message), std::string::npos) << what << ": " << h.Err();
    EXPECT_EQ(Get<int>("kept"), 1) << what << ": the running module stays";
  }
};

TEST_F(ScriptTextTest, DeepNestingAndLongChainsAreRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // Each text passes the limit it names while staying clear of the others that could answer first.
  // 120 anonymous functions, for instance, nest about 122 brackets, below 256, so the limit of 16
  // functions is what refuses them. In the case with assignments around anonymous functions, a
  // stretch between two functions holds 51 assignments, below 64, so it is refused only if the
  // count carries on past a function.
  const Refused cases[] = {
      {"parentheses", "int x = " + Repeat("(", 5000) + "1" + Repeat(")", 5000) + ";",
       "Brackets nested more than 256 deep"},
      {"calls",
       "int g(int x) { return x; } int x = " + Repeat("g(", 2000) + "1" + Repeat(")", 2000) + ";",
       "Brackets nested more than 256 deep"},
      {"blocks", "void f() {" + Repeat("{", 100000) + Repeat("}", 100000) + "}",
       "Brackets nested more than 256 deep"},
      {"namespaces", Repeat("namespace a { ", 100000) + Repeat("}", 100000),
       "Brackets nested more than 256 deep"},
      {"ifs", "void f() {" + Repeat("if (true) ", 100000) + ";}",
       "Statements and brackets nested more than 1024 deep"},
      {"else if", "void f() { if (true) {}" + Repeat(" else if (true) {}", 100000) + "}",
       "Statements and brackets nested more than 1024 deep"},
      {"loops",
       "void f() {" + Repeat("while (false) for (;false;) do ", 20000) + ";" +
           Repeat(" while (false);", 20000) + "}",
       "Statements and brackets nested more than 1024 deep"},
      {"lambdas", Lambdas(120), "Anonymous functions nested more than 16 deep"},
      {"arguments", "int g(int a) { return a; } int x = g(" + List("1", 100) + ");",
       "More than 64 arguments or parameters in one list"},
      {"parameters", "void g(" + List("int a", 300) + ") {}",
       "More than 64 arguments or parameters in one list"},
      {"templates", Templates(30) + " x;", "Template types nested more than 8 deep"},
      {"conditionals", "bool b; int x = " + Repeat("b ? 1 : ", 10000) + "1;",
       "More than 64 conditional operators in one statement"},
      {"assignments", "void f() { int a; a = " + Repeat("a = ", 100000) + "1; }",
       "More than 64 assignments in one statement"},
      // Each of these takes the library seconds to build at 1000.
      {"compound assignments", "int a; void f() { a += " + Repeat("a -= ", 1000) + "1; }",
       "More than 64 assignments in one statement"},
      {"assignments in brackets", "int a; int x = " + Numbered("(a = #)", 1000, " + ") + ";",
       "More than 64 assignments in one statement"},
      // Anonymous functions within a chain do not end it: this one overflows the stack.
      {"assignments around anonymous functions",
       "funcdef void F(); F@ g; void f() { g = " +
           Repeat(Repeat("g = ", 50) + "function() {} = ", 300) + "null; }",
       "More than 64 assignments in one statement"},
      {"assignments in an item of a list",
       "int a; array<int> x = {1, " + Repeat("a = ", 1000) + "1, 2};",
       "More than 64 assignments in one statement"},
      {"conditions", "bool b; bool x = b" + Repeat(" || b", 2000) + ";",
       "More than 256 comparisons and logical operators in one statement"},
  };
  for (const Refused& c : cases) ExpectRefused(c.text, c.message, c.what);
}

TEST_F(ScriptTextTest, TextsAtTheLimitsBuild) {
  // Most of these sit exactly on a limit: 256 brackets, 64 arguments and parameters, 8 templates,
  // 64 conditionals, 256 logical operators. The nested `if` and anonymous function texts stay a
  // little below theirs. A limit lowered by one, or a comparison that turns strict, fails here.
  const std::string texts[] = {
      "int x = " + Repeat("(", 256) + "1" + Repeat(")", 256) + ";",
      "int a; void f() {" + Repeat("if (true) ", 1000) + "a = 1;}",
      Lambdas(15),
      "int g(" + List("int a", 64) + ") { return 1; } int x = g(" + List("1", 64) + ");",
      Templates(8) + " x;",
      "bool b; int x = " + Repeat("b ? 1 : ", 64) + "1;",
      "bool b; bool x = b" + Repeat(" || b", 256) + ";",
      // Statements in sequence do not nest.
      "int a; void f() {" + Repeat("if (a > 1) a = 1; else a = 2; while (a < 0) a++;", 200) + "}",
  };
  // The texts share the default module name, so each replaces the one before. The failure message
  // shows the first 80 characters, as some texts run to thousands.
  for (const std::string& text : texts) EXPECT_TRUE(Load(text)) << text.substr(0, 80) << h.Err();
}

// The limits on chains hold for one expression: the values of an enum, the declarations
// of one statement and the items of a list are built one after the other.
TEST_F(ScriptTextTest, ManyValuesInOneStatementBuild) {
  // `variable` is a script global whose value proves that the text was not merely accepted but
  // built with all its items in order.
  struct Case {
    std::string text;
    const char* variable;
    int value;
  };
  // The counts exceed a limit on chains only when added up over the whole statement. The two
  // functions with defaults have 40 assignments each: 80 together would break the limit of 64, 40
  // apart do not. For `x[999] + a`, the last item assigns 999 to `a` and stores 999, so the sum is
  // 1998. `After` follows `V64 = 64` and so is 65.
  const Case cases[] = {
      {"enum E { " + Numbered("V# = #", 65, ", ") + ", After } int last = After;", "last", 65},
      {"enum E { " + Numbered("V# = # * 2", 200, ", ") + " } int last = V199;", "last", 398},
      // As the game's own declarations write sf::Keyboard::Key.
      {"namespace sf { namespace Keyboard { enum Key {\n  Unknown = -1,\n" +
           Numbered("  K# = #,\n", 1000, "") + "} } }\nint last = sf::Keyboard::K999;",
       "last", 999},
      {"const int " + Numbered("a# = #", 1000, ", ") + "; int last = a999;", "last", 999},
      {"int a; void f() { int " + Numbered("b# = a = #", 200, ", ") + "; } int last = 1;", "last",
       1},
      {"int a; array<int> x = {" + Numbered("a = #", 1000, ", ") + "}; int last = x[999] + a;",
       "last", 1998},
      {"int a; array<bool> x = {" + Numbered("a < #", 300, ", ") + "}; int last = x.length();",
       "last", 300},
      {"bool b; array<int> x = {" + Numbered("b ? 0 : #", 100, ", ") + "}; int last = x[99];",
       "last", 99},
      // A block ends the statement of a function's defaults.
      {"int g(" + Numbered("int a# = #", 40, ", ") + ") { return a39; }\n" + "int h(" +
           Numbered("int a# = #", 40, ", ") + ") { return a0; } int last = g();",
       "last", 39},
  };
  int module = 0;
  for (const Case& c : cases) {
    // A module each: a reload would keep the value of the one before.
    const std::string name = "values" + std::to_string(++module) + ".as";
    h.ClearOutput();
    EXPECT_TRUE(Load(c.text, name)) << c.text.substr(0, 80) << h.Err();
    // The value is read from the module of this case by name, since the default module is not the
    // one just loaded.
    EXPECT_EQ(Get<int>(c.variable, name), c.value) << c.text.substr(0, 80);
  }
}

// The game's declarations, included in a script, are refused by the library itself (they
// declare what the engine has already): the checks let them through.
TEST(ScriptTextPredefined, TheGamesDeclarationsPassTheChecks) {
  ScriptInterface api;
  std::ostringstream predefined;
  WritePredefined(predefined, api.Listing(), api.Hooks());
  const std::string text = predefined.str();
  // Guards the test's own input: without the large enum in the text, passing the checks would show
  // little.
  ASSERT_NE(text.find("enum Key {"), std::string::npos);
  std::vector<ScriptSection> sections{{"as.predefined", text}};
  // The check is called directly on the sections, with no build after it, because the library
  // would refuse these repeated declarations anyway.
  EXPECT_TRUE(TextsFitTheEngine(api.Scripts().GetEngine(), sections));
}

TEST_F(ScriptTextTest, VoidOperandsOfBitwiseOperatorsAreRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // The void operand is reached in different ways: by a plain name, through parentheses, through
  // both branches of a conditional, through a method, a registered type, a handle or an operator
  // that a class declares. The message names what was called where there is a name; `h[0]()` has
  // none and is reported as a function handle. In `a & 1 & 1` the first `&` yields void and is the
  // left operand of the second.
  const Refused cases[] = {
      {"call on the left", "void g() {} void f() { int x = g() & 1; }",
       "calls 'g', which returns void"},
      {"call on the right", "void g() {} void f() { int x = 1 | g(); }", "calls 'g'"},
      {"statement", "void g() {} void f() { g() >>> 1; }", "An operand of '>>>' calls 'g'"},
      {"compound", "void g() {} void f() { int x = 1; x <<= g(); }",
       "An operand of '<<=' calls 'g'"},
      {"global", "void g() {} int x = g() ^ 1;", "calls 'g'"},
      {"parenthesised", "void g() {} void f() { int x = (g()) & 1; }", "calls 'g'"},
      {"conditional", "void g() {} void f() { int x = (true ? g() : g()) & 1; }", "calls 'g'"},
      {"method", "class A { void m() {} } void f() { A a; int x = 1 ^ a.m(); }", "calls 'm'"},
      {"application's", "void f() { array<int> a; int x = a.insertLast(1) & 1; }",
       "calls 'insertLast'"},
      {"handle", "funcdef void F(); void g() {} void f() { F@ h = g; int x = h() & 1; }",
       "calls 'h'"},
      {"handle in an array",
       "funcdef void F(); void g() {} void f() { array<F@> h = {g}; int x = h[0]() & 1; }",
       "calls a function handle"},
      {"operator", "class A { void opAdd(int) {} } void f() { A a; int x = (a + 1) & 1; }",
       "uses '+', which a class declares void"},
      {"index", "class A { void opIndex(int) {} } void f() { A a; int x = a[0] >> 1; }",
       "uses '['"},
      {"chained", "class A { void opAnd(int) {} } void f() { A a; int x = a & 1 & 1; }",
       "uses '&'"},
  };
  for (const Refused& c : cases) ExpectRefused(c.text, c.message, c.what);
}

TEST_F(ScriptTextTest, OperatorsOnNullAreRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // Parentheses and conditional branches do not hide the null, and spaces between operator and
  // operand make no difference. For the incremented case the first error in the text is the one
  // looked for, `++`.
  const Refused cases[] = {
      {"negated", "void f() { int x = -null; }", "'-' cannot take null as its operand"},
      {"in a list", "class Node {} Node a; array<Node@> n = {a, ~ null};", "'~' cannot take null"},
      {"parenthesised", "void f() { int x = ~((null)); }", "'~' cannot take null"},
      {"conditional", "bool b; void f() { int x = -(b ? null : null); }", "'-' cannot take null"},
      {"twice", "void f() { int x = - - null; }", "'-' cannot take null"},
      {"incremented", "void f() { int x = ++null; int y = null--; }", "'++' cannot take null"},
      {"decremented after", "void f() { int y = (null)--; }", "'--' cannot take null"},
      {"two nulls", "void f() { int x = null * null; }", "'*' cannot take null"},
      {"logical", "void f() { bool x = null || (null); }", "'||' cannot take null"},
      {"assigned", "void f() { null = null; }", "'=' cannot take null"},
  };
  for (const Refused& c : cases) ExpectRefused(c.text, c.message, c.what);

  // The uses of null that must survive the check: identity tests, `==`, assignment to a handle, an
  // argument. Next to them stand ordinary minus signs, such as the one in `? -1 : -n`, after a
  // null in the same statement.
  const std::string fine =
      "class A {} A@ a; int n; void f(A@ x) {} void g() {\n"
      "  if (a is null || a !is null) n = -n; @a = null; f(null); bool same = null == null;\n"
      "  n = n - 1; n++; --n; n = (a is null) ? -1 : -n; }\n";
  h.ClearOutput();
  EXPECT_TRUE(Load(fine)) << h.Err();
}

TEST_F(ScriptTextTest, OverrideOrFinalWithoutAReturnTypeIsRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // Constructors, methods with qualifiers such as `const`, and declarations without a body are all
  // covered. The text doubles as the label, as these are short. The class built afterwards uses
  // both words on methods that do have a return type.
  for (const char* text :
       {"class a{g()override{}}", "class A { A() final {} }",
        "class A { private g(int x) const override {} }", "class A { int n; g() override; }"})
    ExpectRefused(text, "cannot be given to a function without a return type", text);
  EXPECT_TRUE(
      Load("class B { void g() {} int h() const { return 1; } }\n"
           "final class A : B { A() {} void g() override {} int h() const final { return 2; } }"))
      << h.Err();
}

TEST_F(ScriptTextTest, AHiddenConstructorOfOneObjectIsRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // Value, handle and reference parameters are all refused when the constructor is private or
  // protected. The texts that build mark the edges: `D(const string&in a, int b = 0)` counts as
  // two parameters although one has a default, `const double&in` is still primitive, and `private
  // int x;` is a member and not a constructor.
  for (const char* text :
       {"class B { protected B(const string&in n) {} }", "class B { private B(sf::Vec2 v) {} }",
        "class C {} class B { protected B(C@ c) {} }",
        "class B { protected B(const array<int>&in a) {} }"})
    ExpectRefused(text, "constructor cannot take one parameter of an object type", text);
  // Public ones, more parameters, or one of a primitive type build.
  EXPECT_TRUE(
      Load("class B { B(const string&in n) {} protected B(int n) {} }\n"
           "class D { private D(const string&in a, int b = 0) {} private D(const double&in d) {}\n"
           "  private int x; }\n"
           "int kept = 1; B b(\"x\");"))
      << h.Err();
}

TEST_F(ScriptTextTest, AnInitialisationListEndingWithACommaIsRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // What matters is the comma right before a closing brace, also in a nested list such as `{3,}`.
  // The text that builds keeps three lookalikes: a gap in the middle, as in `{1, , 2}`, a comma
  // after a sub-list, and the last comma of an enum.
  for (const char* text :
       {"array<int> a = {1, 2,};", "array<int> a = {1, , };", "class N {} array<N@> a = {null,,};",
        "void f() { array<array<int>> a = {{1, 2}, {3,}}; }", "array<int> a = {,};"})
    ExpectRefused(text, "An initialisation list cannot end with a comma", text);
  // Empty elements before the end, a comma after a sub-list and an enum's comma build.
  EXPECT_TRUE(
      Load("enum E { A, B, }\nnamespace N { enum F { C, } }\n"
           "array<int> a = {1, , 2};\narray<array<int>> b = {{1, 2},};\n"
           "int kept = 1;"))
      << h.Err();
}

// With the game's dictionary, so that the texts the check lets through are built.
class ListNullTest : public ScriptTextTest {
 protected:
  // Registered in the constructor, before any load, because the scripts of these tests name
  // `dictionary` in their first lines.
  ListNullTest() { h.scripts.AddExtension("Dictionary", &RegisterDictionary); }
};

TEST_F(ListNullTest, ANullInAListOfKeysAndValuesIsRefused) {
  ASSERT_TRUE(Load("int kept = 1;"));
  // The null is refused as a plain word, with `@` in front and inside parentheses, in a global and
  // in a local list. The check goes by what is written: `n` in the text that builds is a handle
  // never assigned, so it holds null too, yet it is accepted, as is the string `'null'`.
  for (const char* text :
       {"dictionary d = {{'a', null}, {'b', 1}};", "void f() { dictionary d = {{\"a\", @null}}; }",
        "dictionary d = {{'b', 1}, {'a', ((null))}};"})
    ExpectRefused(text, "An initialisation list of keys and values cannot hold null", text);
  // Null elsewhere in lists, and a key that is a null handle, build.
  EXPECT_TRUE(
      Load("class N {} N@ n; array<N@> a = {null, n};\n"
           "array<array<N@>> b = {{n, null}};\n"
           "dictionary d = {{'h', n}, {'s', 'null'}};\nint kept = 1;"))
      << h.Err();
}

TEST_F(ScriptTextTest, OrdinaryBitwiseCodeBuilds) {
  // Near misses of the void check. `Log()` stands beside bitwise statements without being an
  // operand, the `&` of `&in` and `&out` marks references, and the `opAnd` here returns a handle,
  // so its result may be an operand again.
  const std::string texts[] = {
      "int Flag(int n) { return 1 << n; } int x = Flag(2) | Flag(3) & ~Flag(1);",
      "void Log() {} int x = 0; void f() { if (x > 0) { Log(); } x |= 1; Log(); x ^= 2; }",
      "void Log() {} void f(int &in a, int &out b) { b = a & 3; Log(); }",
      "array<array<int>> grid; void f() { grid.resize(2); int n = grid.length() >> 1; }",
      "class A { int m() { return 3; } } void f() { A a; int x = a.m() & 1; }",
      "void g() {} bool b; void f() { int x = b ? 1 & 2 : 3; g(); }",
      "class A { A@ opAnd(int) { return this; } } void f() { A a; A@ b = a & 1 & 2; }",
  };
  for (const std::string& text : texts) EXPECT_TRUE(Load(text)) << text << h.Err();
}

TEST_F(ScriptTextTest, IncludedFilesAreCheckedToo) {
  // The process id keeps test processes running side by side from writing into the same folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("script_text_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a load reads it.
    std::ofstream(folder / name) << text;
  };
  write("deep.as", "int y = " + Repeat("(", 300) + "1" + Repeat(")", 300) + ";");
  write("voids.as", "void g() {}");
  write("fine.as", "int Three() { return 3; }");
  const std::string main = (folder / "main.as").string();
  // Every call rewrites `main.as` and clears the output, so the messages looked for come from the
  // latest text.
  const auto load = [&](const std::string& text) {
    write("main.as", text);
    h.ClearOutput();
    return h.scripts.LoadFromFile(main);
  };

  // With 300 brackets the included file is over the limit of 256, and the error must name that
  // file and its own line, not the one that includes it.
  EXPECT_FALSE(load("#include \"deep.as\"\nint n = 1;"));
  EXPECT_NE(h.Err().find("deep.as:1:"), std::string::npos) << h.Err();
  EXPECT_NE(h.Err().find("Brackets nested more than 256 deep"), std::string::npos) << h.Err();
  // The void function is declared in one file and used as an operand in the other, so the check
  // has to know the declarations of all the files together.
  EXPECT_FALSE(load("#include \"voids.as\"\nint n = g() & 1;"));
  EXPECT_NE(h.Err().find("calls 'g', which returns void"), std::string::npos) << h.Err();
  EXPECT_FALSE(load("#include \"missing.as\"\nint n = 1;"));
  EXPECT_NE(h.Err().find("Failed to open script file"), std::string::npos) << h.Err();
  // `fine.as` is named twice but must be added once: a second copy would define `Three` again and
  // fail the build.
  EXPECT_TRUE(load("#include \"fine.as\"\n#include \"fine.as\"\nint n = Three();")) << h.Err();
  std::filesystem::remove_all(folder);
}

// The checks read blanks, words and single punctuation themselves, for speed; the tokens
// must be the engine's own all the same.
TEST_F(ScriptTextTest, TokensAreTheEnginesOwn) {
  asIScriptEngine* engine = h.scripts.GetEngine();
  // The reference result: the engine's tokenizer is asked for one token after another. The views
  // returned point into `text`, which must therefore outlive them.
  const auto engineTokens = [&](std::string_view text) {
    std::vector<std::pair<std::string_view, asETokenClass>> tokens;
    for (std::size_t at = 0; at < text.size();) {
      asUINT length = 0;
      const asETokenClass kind = engine->ParseToken(text.data() + at, text.size() - at, &length);
      // A token of length zero would never advance `at`, so the loop gives up instead of spinning.
      if (length == 0) break;
      // Keeps a token from reaching past the end of the text.
      if (length > text.size() - at) length = static_cast<asUINT>(text.size() - at);
      // Blanks and comments are dropped, as `CodeTokens` is expected to return code alone.
      if (kind != asTC_WHITESPACE && kind != asTC_COMMENT)
        tokens.emplace_back(text.substr(at, length), kind);
      at += length;
    }
    return tokens;
  };
  // Texts where words, numbers and quotes are easy to split wrongly: a number running straight
  // into a name, brackets and escaped quotes inside strings, a comment mark inside a comment,
  // bytes outside ASCII, and a string that never ends.
  std::vector<std::string> texts = {
      "float x = 1.0fwhile(true){} int y = 0xffIsPressed; double z = .5e-3+1e4f;",
      "string s = \"a\\\"(b\"; string t = 'c\\'{'; string u = \"\"\"\n(]\"\"\";",
      "if (a !is null && b is c) {x>>>=2; y<<=1; z**=3; w = a::b.c[0]@;} // (\n/* { */",
      "_a9 a_ A9 \xc3\xa9t\xc3\xa9 ~x ?y :: : .. @@ ;; ,, 0b101 0o17 0d9 1.2.3",
      "string unterminated = \"\"\"never closed",
  };
  for (const char* folder :
       {CONTENT_DIR "/Game", CONTENT_DIR "/levels", TEST_SOURCE_DIR "/scripts"})
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().extension() == ".as") {
        // Binary mode passes the bytes on unchanged, line endings included, so both tokenizers see
        // the file as stored.
        std::ifstream file(entry.path(), std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }
  // Every short run of operator characters, with a name, a number and a blank.
  const std::string alphabet = "*/%=|~^;,{}()[]?:<>&!@+-.#$\\is1 ";
  // The 32 characters give 32 * 32 * 32 = 32768 texts. The fixed `>=` at the end lets a run grow
  // into the longest operators: a blank and two `>` become ` >>>=`, which a three-character text
  // could not hold.
  for (const char a : alphabet)
    for (const char b : alphabet)
      for (const char c : alphabet) texts.push_back({a, b, c, '>', '='});
  ASSERT_GT(texts.size(), 10u);
  for (const std::string& text : texts) {
    const auto expected = engineTokens(text);
    const std::vector<ScriptToken> tokens = CodeTokens(engine, text);
    // The sizes are compared first and fatally, since the loop below indexes both lists with the
    // same `n`.
    ASSERT_EQ(tokens.size(), expected.size()) << text.substr(0, 200);
    for (std::size_t n = 0; n < tokens.size(); ++n) {
      ASSERT_EQ(tokens[n].text, expected[n].first) << "token " << n << " of " << text.substr(0, 80);
      // The kind is compared as well as the text: a word taken for the wrong class would otherwise
      // pass unnoticed.
      ASSERT_EQ(tokens[n].kind, expected[n].second) << tokens[n].text;
    }
  }
}

}  // namespace
