// Edits that take away what saved state refers to: the reload keeps running, keeps
// what still fits and resets the rest.

#include <gtest/gtest.h>

#include <cstdint>

#include "script/reload/reload_fixture.h"

namespace {

// A row of the edit table: `before` builds up state, `after` changes or removes something around
// it, and `expected` must match after two reloads in a row. A check() written for this table
// therefore has to give the same answer twice, so it assigns `result` with = and leaves the other
// globals alone.
struct Edit {
  const char* name;
  const char* before;
  const char* after;
  const char* expected;
};

void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }

class EditsTest : public ReloadTest, public ::testing::WithParamInterface<Edit> {};

TEST_P(EditsTest, ReloadSurvivesAndKeepsTheRest) {
  const Edit& e = GetParam();
  ASSERT_TRUE(Load(e.before)) << h.Err();
  ASSERT_TRUE(Call("step")) << h.exception;
  ASSERT_TRUE(Load(e.after)) << h.Err();
  EXPECT_EQ(Check(), e.expected);
  // And once more, from the state the first reload made.
  ASSERT_TRUE(Load(e.after)) << h.Err();
  // `before` is two builds back by now, so a value still tied to its types or functions could show
  // here. `result` is carried over as well, and check() overwrites it.
  EXPECT_EQ(Check(), e.expected);
}

// Several rows add a global `kept` to show that losing one value leaves its neighbours alone.
// ClassRenamed reads true05: Bar is not Foo, so f is null and g.x starts again at 0, while kept
// holds 5. GlobalsAddedBeforeAndReordered reads 12x73: a, b and s are matched by name despite the
// new order, c takes its initialiser 7, and N::a stays 3 because its namespace makes it another
// variable. LongHandleChain links 10000 objects, so a walk that recursed once per handle would go
// 10000 calls deep.
const Edit kEdits[] = {
    {"GlobalsAddedBeforeAndReordered",
     "int a; int b; string s; void step() { a = 1; b = 2; s = 'x'; }",
     "int c = 7; string s; namespace N { int a = 3; } int b; int a; string result;\n"
     "void check() { result = '' + a + b + s + c + N::a; }",
     "12x73"},
    {"ClassOfGlobalHandleRemoved",
     "class Foo { int x; } Foo@ f = Foo(); int kept; void step() { f.x = 1; kept = 4; }",
     "int kept; string result; void check() { result = '' + kept; }", "4"},
    {"ClassRenamed",
     "class Foo { int x; } Foo@ f; Foo g; int kept;\n"
     "void step() { @f = Foo(); f.x = 3; g.x = 3; kept = 5; }",
     "class Bar { int x; } Bar@ f; Bar g; int kept; string result;\n"
     "void check() { result = '' + (f is null) + g.x + kept; }",
     "true05"},
    {"DerivedClassOfBaseHandleRemoved",
     "class Base { int b; } class Derived : Base { int d; } Base@ h; int kept;\n"
     "void step() { @h = Derived(); h.b = 4; kept = 6; }",
     "class Base { int b; } Base@ h; int kept; string result;\n"
     "void check() { result = '' + (h is null) + kept; }",
     "true6"},
    {"DerivedClassNoLongerDerives",
     "class Base { int b; int Get() { return b; } } class D : Base { int d = 1; } Base@ h;\n"
     "void step() { @h = D(); h.b = 2; }",
     "class Base { int b; int Get() { return b; } } class D { int d; } Base@ h;\n"
     "string result; void check() { result = '' + (h is null); }",
     "true"},
    {"InterfaceNoLongerImplemented",
     "interface I { int Get(); } class C : I { int Get() { return 1; } } I@ i;\n"
     "void step() { @i = C(); }",
     "interface I { int Get(); } class C { int Get() { return 1; } } I@ i; string result;\n"
     "void check() { result = '' + (i is null); }",
     "true"},
    {"ArrayElementClassRemoved",
     "class Foo { int x; } array<Foo@> list; array<Foo@>@ handle; int kept;\n"
     "void step() { list.insertLast(Foo()); @handle = list; kept = 7; }",
     "array<int> list; int kept; string result;\n"
     "void check() { result = '' + list.length() + kept; }",
     "07"},
    {"ArrayOfHandlesKeepsElementsStillOfTheirClass",
     "class A { int x; } class B { int y; } array<A@> list;\n"
     "void step() { list.insertLast(A()); list[0].x = 3; }",
     "class A { int x; } array<A@> list; string result;\n"
     "void check() { result = '' + list.length() + list[0].x; }",
     "13"},
    {"ClassMovedIntoNamespace", "class Foo { int x; } Foo@ f; void step() { @f = Foo(); f.x = 2; }",
     "namespace NS { class Foo { int x; } } NS::Foo@ f; string result;\n"
     "void check() { result = '' + (f is null); }",
     "true"},
    {"GlobalTemplateHandles",
     "class Foo { int x; } array<int>@ a; array<Foo@>@ b; array<array<int>@>@ c;\n"
     "void step() { @a = {1}; @b = {Foo()}; b[0].x = 9; @c = {a, a}; }",
     "class Foo { int x; } array<int>@ a; array<Foo@>@ b; array<array<int>@>@ c;\n"
     "string result;\n"
     "void check() { result = '' + a[0] + b[0].x + (c[0] is a) + (c[1] is a); }",
     "19truetrue"},
    {"ClassBecomesInterface",
     "class Foo { int x; } Foo@ f = Foo(); int kept; void step() { f.x = 2; kept = 5; }",
     "interface Foo { int Get(); } Foo@ f; int kept; string result;\n"
     "void check() { result = '' + (f is null) + kept; }",
     "true5"},
    {"ClassBecomesAbstract", "class Foo { int x; } Foo@ f = Foo(); void step() { f.x = 2; }",
     "abstract class Foo { int x; } class Bar : Foo {} Foo@ f; string result;\n"
     "void check() { result = '' + (f is null); }",
     "true"},
    {"EnumAndClassSwapNames",
     "enum E { A, B } E e = A; class C { int x; } C c; void step() { e = B; c.x = 1; }",
     "class E { int v; } E e; enum C { X, Y } C c = Y; string result;\n"
     "void check() { result = '' + e.v + int(c); }",
     "01"},
    {"FunctionSignatureChanged",
     "funcdef int F(); int one() { return 1; } F@ fn; void step() { @fn = one; }",
     "funcdef int F(int); int one(int x) { return x; } F@ fn; string result;\n"
     "void check() { result = '' + (fn is null); }",
     "true"},
    {"LongHandleChain",
     "class N { N@ next; int v; } N@ head;\n"
     "void step() { for (int i = 0; i < 10000; i++) { N n; n.v = i; @n.next = head; @head = n; } }",
     "class N { N@ next; int v; } N@ head; string result;\n"
     "void check() { int count = 0; N@ n = head; while (n !is null) { count++; @n = n.next; }\n"
     "  result = '' + count + ' ' + head.v; }",
     "10000 9999"},
};

INSTANTIATE_TEST_SUITE_P(Reload, EditsTest, ::testing::ValuesIn(kEdits),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

class HookedEditsTest : public ReloadTest {};

// OnLoad drops its Player at once, so only the hook binding made in the constructor keeps the
// object alive. 'gone' therefore shows that an object was let go, and the number after 'v1 ' shows
// whether hits was carried over. The expected outputs also depend on a reload not running OnLoad:
// a second Player would print a line of its own on each call.
const char* kHooked =
    "class Player {\n"
    "  int hits;\n"
    "  Player() { Hooks::Add('Text.Entered', 'OnText'); }\n"
    "  ~Player() { println('gone'); }\n"
    "  void OnText(uint c) { hits++; println('v1 ' + hits); }\n"
    "}\n"
    "void OnLoad() { Player(); }\n";

TEST_F(HookedEditsTest, BoundObjectKeepsItsMembersAndRunsTheNewMethod) {
  ASSERT_TRUE(Load(kHooked)) << h.Err();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "v1 1\nv1 2\n");
  h.ClearOutput();

  std::string v2 = kHooked;
  // The search text is 5 characters long with its quotes and must stay in kHooked: if find()
  // returned npos, replace() would throw std::out_of_range.
  v2.replace(v2.find("'v1 '"), 5, "'v2 '");
  ASSERT_TRUE(Load(v2)) << h.Err();
  // hits was 2 at the reload, so the copy prints 3 through the new method. A copy made by running
  // Player() would have added a second binding and a second line.
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  // The old object is gone; its copy, held by the binding alone, carries on.
  EXPECT_EQ(h.Out(), "gone\nv2 3\n");
  h.ClearOutput();

  // The same text again still replaces the object, so a copy must itself be fit for copying:
  // 'gone' appears once more and hits goes from 3 to 4.
  ASSERT_TRUE(Load(v2)) << h.Err();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "gone\nv2 4\n");
}

TEST_F(HookedEditsTest, BoundObjectWhoseClassIsRemovedIsLetGo) {
  ASSERT_TRUE(Load(kHooked)) << h.Err();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  h.ClearOutput();
  ASSERT_TRUE(Load("int other = 1;")) << h.Err();
  EXPECT_EQ(h.Out(), "gone\n") << "the binding's reference was released";
  h.ClearOutput();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "");

  // The class back again: nothing was left behind to follow.
  ASSERT_TRUE(Load(kHooked)) << h.Err();
  // Silent because OnLoad does not run on a reload: no new Player exists, and the old binding must
  // not attach itself to a class that merely has the same name.
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "");
}

TEST_F(HookedEditsTest, BoundMethodRemovedLeavesTheBindingSilent) {
  ASSERT_TRUE(Load(kHooked)) << h.Err();
  ASSERT_TRUE(Load("class Player { int hits; }")) << h.Err();
  h.ClearOutput();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "");
  // No ClearOutput() is needed after this load: the class being replaced has no destructor, so
  // nothing prints 'gone'.
  ASSERT_TRUE(Load(kHooked)) << h.Err();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "") << "a binding that lost its method stays without one";
}

TEST_F(HookedEditsTest, FailedReloadKeepsBindingsOnTheRunningCode) {
  ASSERT_TRUE(Load(kHooked)) << h.Err();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_FALSE(Load(std::string(kHooked) + "syntax error here"));
  // Drops the 'v1 1' of the first call, so the 2 expected next shows that the count went on from 1
  // in the old code.
  h.ClearOutput();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "v1 2\n");
  h.ClearOutput();

  std::string v2 = kHooked;
  v2.replace(v2.find("'v1 '"), 5, "'v2 '");
  ASSERT_TRUE(Load(v2)) << h.Err();
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  EXPECT_EQ(h.Out(), "gone\nv2 3\n");
}

TEST_F(HookedEditsTest, GlobalInitialisersBindOnlyTheModulesOwnObjects) {
  // The scratch build runs the initialisers too; its objects must not stay bound.
  const char* text =
      "class P { P() { Hooks::Add('OnLevelEnd', 'Hit'); } void Hit() { println('hit'); } }\n"
      "P p;\n";
  ASSERT_TRUE(Load(text)) << h.Err();
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  // One line means one bound object; a binding left from the scratch build would print 'hit' a
  // second time.
  EXPECT_EQ(h.Out(), "hit\n");
  ASSERT_TRUE(Load(text)) << h.Err();
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  // The reload's new global binds its own object and the old object's binding moved
  // to its copy, which is that same global.
  EXPECT_EQ(h.Out(), "hit\n");
}

TEST_F(HookedEditsTest, UnloadLetsGoOfTheModulesObjectsAndBindings) {
  ASSERT_TRUE(Load(kHooked, "Hooked.as")) << h.Err();
  ASSERT_TRUE(
      Load("class Other { Other() { Hooks::Add('OnLevelEnd', 'Hit'); }\n"
           "  void Hit() { println('other'); } }\n"
           "void OnLoad() { Other(); }",
           "Other.as"))
      << h.Err();
  h.ClearOutput();
  // The name differs in case from the one the script was loaded under and still has to find the
  // module. The destructor must have run by the time this returns, since 'gone' is compared before
  // any hook is called.
  h.scripts.Unload("HOOKED.AS");
  EXPECT_EQ(h.Out(), "gone\n");
  h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48));
  h.scripts.Hooks().CallByName("OnLevelEnd");
  // The output was not cleared after Unload, so 'gone' is the earlier line. Text.Entered adds
  // nothing and OnLevelEnd adds 'other'.
  EXPECT_EQ(h.Out(), "gone\nother\n") << "the other module's bindings stay";
}

}  // namespace
