// Values carried across a reload: what is kept, what is reset.
//
// Each case loads `before`, runs its "void step()", reloads with `after` and runs the
// new text's "void check()", which writes what it finds into the global `result`.

#include <gtest/gtest.h>

#include "script/reload/reload_fixture.h"

namespace {

// One row of the table below. `before` and `after` are complete script texts rather than
// differences, since each goes to Load as a whole; script strings use single quotes so that the
// C++ literals need no escapes. `expected` is compared character for character with the text
// check() left in `result`.
struct ReloadCase {
  const char* name;
  const char* before;
  const char* after;
  const char* expected;
};

// gtest finds this by argument-dependent lookup when it prints a parameter. Without it a failing
// case would be shown as the raw bytes of four pointers.
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

// ReloadTest already derives from ::testing::Test, so only the parameter half is added here;
// TestWithParam would bring in a second Test base.
class ValuesTest : public ReloadTest, public ::testing::WithParamInterface<ReloadCase> {};

// Each case gets a fresh fixture, so the only script state that can reach `after` is what `before`
// left in this host. Both loads use the default script name, which is what makes the second one a
// reload instead of another module.
TEST_P(ValuesTest, ReloadKeepsWhatStillFits) {
  const ReloadCase& c = GetParam();
  ASSERT_TRUE(Load(c.before)) << h.Err();
  // Moves the globals away from their initial values, except in the constant cases, where step()
  // is empty. No `after` text has a step(), so a value set here and seen by check() must have been
  // carried over.
  ASSERT_TRUE(Call("step")) << h.exception;
  // A failed reload leaves the old code running, and that has no check(), so the case stops here
  // and shows the error text.
  ASSERT_TRUE(Load(c.after)) << h.Err();
  // Check() turns a script exception or a missing `result` into text of its own, so an index out
  // of range in check() shows up here as a mismatch.
  EXPECT_EQ(Check(), c.expected);
  // Resetting a value must not be reported as an error: the cases with a changed type pass through
  // here too.
  EXPECT_EQ(h.Err(), "");
}

// A kept value and a reset one must read differently: Int gives 42 when n is kept and would give 1
// otherwise. ArraysOfEnumsAndOfArrays reads as 3 elements, B as 1, 2 rows and 1.5, joined to
// 3121.5. DelegateFollowsItsObject carries k over as 4, check() raises it to 5 and the new get()
// returns 50. In ADelegateInTwoHandlesKeepsOneObject k is 7 at the reload; a() makes it 8 and b()
// 9, whereas two separate copies would give 8.
const ReloadCase kCases[] = {
    {"Int",  //
     "int n = 1; void step() { n += 41; }",
     "int n = 1; string result; void check() { result = '' + n; }", "42"},
    {"Primitives",
     "bool b; double d; int64 big; uint8 small; void step() { b = true; d = 2.5; big = 1; "
     "big <<= 40; small = 200; }",
     "bool b; double d; int64 big; uint8 small; string result;\n"
     "void check() { result = '' + b + ' ' + d + ' ' + big + ' ' + small; }",
     "true 2.5 1099511627776 200"},
    {"String",  //
     "string s = 'a'; void step() { s += 'bc'; }",
     "string s; string result; void check() { result = s; }", "abc"},
    {"ArrayOfInt",  //
     "array<int> a = {1}; void step() { a.insertLast(2); a.insertLast(3); }",
     "array<int> a; string result;\n"
     "void check() { for (uint i = 0; i < a.length(); i++) result += '' + a[i] + ';'; }",
     "1;2;3;"},
    {"ArrayOfString",  //
     "array<string> a; void step() { a = {'x', 'y'}; }",
     "array<string> a; string result; void check() { result = a[0] + a[1] + a.length(); }", "xy2"},
    {"ArraysOfEnumsAndOfArrays",
     "enum E { A, B } array<E> e; array<array<double>> grid;\n"
     "void step() { e = {B, A, B}; grid.resize(2); grid[1] = {0.5, 1.5}; }",
     "enum E { A, B } array<E> e; array<array<double>> grid; string result;\n"
     "void check() { result = '' + e.length() + int(e[2]) + grid.length() + grid[1][1]; }",
     "3121.5"},
    {"Enum",  //
     "enum Color { Red, Green, Blue } Color c = Red; void step() { c = Blue; }",
     "enum Color { Red, Green, Blue } Color c = Red; string result;\n"
     "void check() { result = '' + int(c); }",
     "2"},
    {"HandleToScriptObjectWithMembers",
     "class Foo { int x = 1; string name = 'f'; array<int> list; }\n"
     "Foo@ f = Foo(); void step() { f.x = 7; f.name = 'g'; f.list = {4, 5}; }",
     // A member that is new takes no initialiser: the copy's constructor is not run.
     "class Foo { int y = 5; int x; string name; array<int> list; }\n"
     "Foo@ f; string result;\n"
     "void check() { result = '' + f.x + f.name + f.list[1] + f.y; }",
     "7g50"},
    {"HandleToObjectInNamespace",
     "namespace NS { class Foo { int x; } } NS::Foo@ f; void step() { @f = NS::Foo(); f.x = 5; }",
     "namespace NS { class Foo { int x; } } NS::Foo@ f; string result;\n"
     "void check() { result = '' + f.x; }",
     "5"},
    {"HandleCycle",
     "class Node { int v; Node@ other; } Node@ a;\n"
     "void step() { @a = Node(); a.v = 1; @a.other = Node(); a.other.v = 2; @a.other.other = a; }",
     "class Node { int v; Node@ other; } Node@ a; string result;\n"
     "void check() { result = '' + a.v + a.other.v + (a.other.other is a); }",
     "12true"},
    {"SharedObjectStaysOne",
     "class Foo { int x; } Foo@ g = Foo(); array<Foo@> list;\n"
     "void step() { g.x = 3; list.insertLast(g); list.insertLast(Foo()); list[1].x = 4; }",
     "class Foo { int x; } Foo@ g; array<Foo@> list; string result;\n"
     "void check() { result = '' + list.length() + (list[0] is g) + g.x + list[1].x; }",
     "2true34"},
    {"HandleToArray",
     "array<int>@ h; array<int> a; array<int>@ ha; void step() { @h = {1, 2}; a = {9}; @ha = a; }",
     "array<int>@ h; array<int> a; array<int>@ ha; string result;\n"
     "void check() { result = '' + h[0] + h[1] + (ha is a) + ha[0]; }",
     "12true9"},
    {"HandleToGlobalObjectFollowsIt",
     "class Foo { int x; } Foo g; Foo@ h; void step() { g.x = 8; @h = g; }",
     "class Foo { int x; } Foo@ h; Foo g; string result;\n"
     "void check() { result = '' + (h is g) + h.x; }",
     "true8"},
    {"ObjectsByValueInsideObjects",
     "class Inner { int v; } class Outer { Inner inner; array<string> names; } Outer o;\n"
     "void step() { o.inner.v = 6; o.names.insertLast('x'); }",
     "class Inner { int v; } class Outer { Inner inner; array<string> names; } Outer o;\n"
     "string result; void check() { result = '' + o.inner.v + o.names[0]; }",
     "6x"},
    {"NullHandleStaysNull", "class Foo {} Foo@ h = Foo(); void step() { @h = null; }",
     "class Foo {} Foo@ h = Foo(); string result; void check() { result = '' + (h is null); }",
     "true"},
    {"FunctionHandleTakesTheNewCode",
     "funcdef int F(); int one() { return 1; } int two() { return 2; } F@ fn = one;\n"
     "void step() { @fn = two; }",
     "funcdef int F(); int one() { return 1; } int two() { return 22; } F@ fn = one;\n"
     "string result; void check() { result = '' + fn(); }",
     "22"},
    {"DelegateFollowsItsObject",
     "funcdef int F(); class C { int k = 3; int get() { return k; } } C c; F@ d;\n"
     "void step() { c.k = 4; @d = F(c.get); }",
     "funcdef int F(); class C { int k; int get() { return k * 10; } } C c; F@ d;\n"
     "string result; void check() { c.k++; result = '' + d(); }",
     "50"},
    // One delegate in two handles is one object, however few else hold it.
    {"ADelegateInTwoHandlesKeepsOneObject",
     "funcdef int F(); class C { int k; int bump() { return ++k; } } F@ a; F@ b;\n"
     "void step() { C c; c.k = 7; @a = F(c.bump); @b = a; }",
     "funcdef int F(); class C { int k; int bump() { return ++k; } } F@ a; F@ b;\n"
     "string result; void check() { a(); result = '' + b(); }",
     "9"},
    {"RemovedAndAddedGlobals", "int a = 1; int b = 2; void step() { a = 10; b = 20; }",
     "int b; int c = 3; string result; void check() { result = '' + b + c; }", "203"},
    {"SameNameInAnotherNamespaceIsAnotherVariable",
     "int n; namespace A { int n; } void step() { n = 1; A::n = 2; }",
     "namespace A { int n; } namespace B { int n; } int n; string result;\n"
     "void check() { result = '' + n + A::n + B::n; }",
     "120"},
    // Not restored: the new text decides what a constant is.
    {"ConstantTakesTheNewInitialiser", "const int K = 1; const array<int> L = {1}; void step() {}",
     "const int K = 2; const array<int> L = {2, 3}; string result;\n"
     "void check() { result = '' + K + L.length(); }",
     "22"},
    {"AConstantMadeVariableTakesTheNewInitialiser", "const int K = 1; void step() {}",
     "int K = 5; string result; void check() { result = '' + K; }", "5"},
    // Reset to the new initial value: the type no longer matches.
    {"TypeChangeResets",  //
     "int n = 5; void step() { n = 9; }",
     "float n = 1.5f; string result; void check() { result = '' + n; }", "1.5"},
    {"ArrayElementTypeChangeResets", "array<int> a = {1}; void step() { a = {4, 5}; }",
     "array<float> a = {0.5f}; string result; void check() { result = '' + a.length() + a[0]; }",
     "10.5"},
    {"HandleTypeChangeResets",
     "class Foo { int x; } class Bar { int x; } Foo@ f; void step() { @f = Foo(); f.x = 1; }",
     "class Foo { int x; } class Bar { int x; } Bar@ f; string result;\n"
     "void check() { result = '' + (f is null); }",
     "true"},
    {"MemberTypeChangeResetsOnlyThatMember",
     "class Foo { int x; int y; } Foo f; void step() { f.x = 1; f.y = 2; }",
     "class Foo { string x = 'i'; int y; } Foo f; string result;\n"
     "void check() { result = f.x + f.y; }",
     "i2"},
};

// The lambda makes the row's name the last part of the test name, as in
// Reload/ValuesTest.ReloadKeepsWhatStillFits/Int. gtest accepts only letters, digits and
// underscores there and needs the names to be unique, so a new row must follow both rules.
INSTANTIATE_TEST_SUITE_P(Reload, ValuesTest, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
