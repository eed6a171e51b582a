/*
 * Binds methods of script objects to named hooks, calls the hooks from C++ and compares what the
 * scripts print, which exception they raise and how many references the bound object has. A
 * binding is made by a script function that the test runs after the load or, in the two reload
 * tests, by the constructor of class A. The reference counts show that a binding holds its object.
 * The reload tests load changed text under the same script name and check which bindings move to
 * the new copy of an object and which stay with the old one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "script/hooks/HookTestTypes.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;
using namespace std::chrono_literals;
using hook_test::Axis;
using hook_test::FakeTarget;
using hook_test::Key;

namespace {

// Has to run before the harness loads its first script: extensions run while the engine is being
// set up, and the hook declarations already name types, such as Timespan, that are registered only
// then.
void AddStandIns(ScriptHarness& h) {
  h.scripts.AddExtension("Stand-ins", hook_test::RegisterStandIns);
  hook_test::DeclareHooks(h.scripts);
}

// Loads a script whose global `obj` of class A binds `method` to `hook` in Bind().
void LoadBinder(ScriptHarness& h, const std::string& hook, const std::string& method,
                const std::string& body, const std::string& name = "test.as") {
  // The object is a global and Bind() a function of its own, so loading makes no binding and the
  // test chooses when Hooks::Add runs. A failed assertion here returns from this helper only; the
  // calling test goes on.
  ASSERT_TRUE(h.Load("class A {\n" + body + "\n void Bind() { Hooks::Add('" + hook + "', '" +
                         method + "'); }\n}\nA obj;\nvoid Bind() { obj.Bind(); }\n",
                     name))
      << h.Err();
}

class ScriptHooks : public ::testing::Test {
 protected:
  void SetUp() override { AddStandIns(h); }
  // Hides the free function of the same name within the fixture's tests, so a test that brings its
  // own harness has to write ::LoadBinder.
  void LoadBinder(const std::string& hook, const std::string& method, const std::string& body,
                  const std::string& name = "test.as") {
    ::LoadBinder(h, hook, method, body, name);
  }
  ScriptHarness h;
};

struct DeclarationCase {
  const char* hook;
  // Passed to Hooks::Add, so it must be the name that the source in `method` defines.
  const char* name;
  const char* method;  // a member of class A
  bool accepted;
};

TEST_F(ScriptHooks, MethodsBindOnlyWithTheHooksDeclaration) {
  // A binding needs the method's declaration, with its name replaced by f, to equal the hook's
  // text; parameter names do not count. So OnTick(const Timespan&in t) fits void f(const
  // Timespan&in), while a Timespan by value or an int in place of the enum is refused although a
  // script call could convert the argument.
  const DeclarationCase cases[] = {
      {"Tick", "OnTick", "void OnTick(const Timespan&in t) {}", true},
      {"Tick", "OnTick", "void OnTick(const Timespan&in t, int extra) {}", false},
      {"Tick", "OnTick", "int OnTick(const Timespan&in t) { return 0; }", false},
      {"Tick", "OnTick", "void OnTick(Timespan t) {}", false},
      {"Tick", "OnTick", "void OnTick(Timespan&out t) {}", false},
      {"Keyboard.Key", "OnKey", "void OnKey(sf::Keyboard::Key key, bool pressed) {}", true},
      {"Keyboard.Key", "OnKey", "void OnKey(int key, bool pressed) {}", false},
      {"Joystick.Moved", "M", "void M(uint joystick, sf::Joystick::Axis axis, float at) {}", true},
      {"Draw", "M", "void M(sf::Renderer@ target) {}", true},
      {"OnCommand", "M", "void M(const string&in input, const string&in name) {}", true},
      {"OnLevelEnd", "M", "void M() {}", true},
      // The first "oid" is inside "void": the text becomes "vf oid()".
      {"OnLevelEnd", "oid", "void oid() {}", false},
  };
  int script = 0;
  for (const DeclarationCase& c : cases) {
    // Each case defines A, obj and Bind() again, so it gets a script name of its own; under one
    // name every later case would be a reload of the one before.
    LoadBinder(c.hook, c.name, c.method, "case" + std::to_string(++script) + ".as");
    asIScriptObject* obj = h.GlobalObject("obj");
    ASSERT_NE(obj, nullptr);
    // An accepted binding adds exactly one reference to the object. A refused one must add none,
    // or the object would be kept alive by a binding that does not exist.
    const int before = ScriptHarness::RefCount(obj);
    EXPECT_EQ(h.Run("void Bind()"), c.accepted) << c.method;
    EXPECT_EQ(ScriptHarness::RefCount(obj), before + (c.accepted ? 1 : 0)) << c.method;
    const std::string rejection = std::string("Invalid declaration for hook '") + c.hook + "'\n";
    if (!c.accepted) {
      // rfind with position 0 can match only at the start, so 0 means the exception begins with
      // the rejection and npos means it does not. The line about the expected declaration that
      // follows is left out here.
      EXPECT_EQ(h.exception.rfind(rejection, 0), 0u) << c.method << "\n" << h.exception;
    }
  }
}

TEST_F(ScriptHooks, RejectionNamesTheExpectedDeclaration) {
  // The whole message is compared, including the second line, which quotes the declaration as the
  // host gave it, with f for the method's name.
  LoadBinder("Tick", "M", "void M(const Timespan&in t, int extra) {}");
  EXPECT_FALSE(h.Run("void Bind()"));
  EXPECT_EQ(h.exception, "Invalid declaration for hook 'Tick'\nExpects void f(const Timespan&in)");
}

TEST_F(ScriptHooks, RedeclaringKeepsTheFirstDeclaration) {
  // SetUp has already declared Tick with a Timespan. The method below fits only this second
  // declaration, so its refusal, quoting the first, shows that the second changed nothing.
  h.scripts.Hooks().Declare("Tick", "void f(uint)");
  LoadBinder("Tick", "M", "void M(uint n) {}");
  EXPECT_FALSE(h.Run("void Bind()"));
  EXPECT_EQ(h.exception, "Invalid declaration for hook 'Tick'\nExpects void f(const Timespan&in)");
}

TEST_F(ScriptHooks, CallsWithoutBindingsDoNothing) {
  h.scripts.Hooks().CallByName("Tick", Timespan(15ms));  // before Init: no engine yet
  LoadBinder("Tick", "M", "void M(const Timespan&in t) { println('called'); }");
  h.ClearOutput();
  // The script is loaded but Bind() has not run, so Tick is declared and has no bindings. The next
  // call uses a name that was never declared, which must be just as quiet.
  h.scripts.Hooks().CallByName("Tick", Timespan(15ms));
  h.scripts.Hooks().CallByName("Undeclared", Timespan(15ms));
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "");
  EXPECT_EQ(h.Err(), "");
}

struct ArgumentCase {
  const char* hook;
  const char* method;
  // A function rather than a list of values, since each hook takes other C++ types and these are
  // settled where CallByName is written.
  std::function<void(ScriptManager&)> call;
  const char* expected;
};

TEST_F(ScriptHooks, ArgumentsArriveInDeclarationOrder) {
  // Must outlive the calls below: the script gets a handle to this very object, of a type
  // registered without reference counting, and r.Id reads the 42 through it.
  FakeTarget target{42};
  // The values show up a wrong order or width. 15ms must arrive as 15000000 nanoseconds, and
  // 4000000000 lies above 2147483647, the largest signed 32-bit value, so it has to stay unsigned
  // on the way. -37.5 is exact in a float and prints without rounding.
  const ArgumentCase cases[] = {
      {"Tick", "void M(const Timespan&in t) { println(t.Nanoseconds); }",
       [](ScriptManager& s) { s.Hooks().CallByName("Tick", Timespan(15ms)); }, "15000000\n"},
      {"Keyboard.Key",
       "void M(sf::Keyboard::Key k, bool down) { println(k == sf::Keyboard::Key::B); "
       "println(int(k)); println(down); }",
       [](ScriptManager& s) { s.Hooks().CallByName("Keyboard.Key", Key::B, true); },
       "true\n1\ntrue\n"},
      {"Keyboard.Key", "void M(sf::Keyboard::Key k, bool down) { println(int(k)); println(down); }",
       [](ScriptManager& s) { s.Hooks().CallByName("Keyboard.Key", Key::Escape, false); },
       "36\nfalse\n"},
      {"Joystick.Button",
       "void M(uint j, uint b, bool down) { println(j); println(b == 4000000000); println(down); }",
       [](ScriptManager& s) { s.Hooks().CallByName("Joystick.Button", 3u, 4000000000u, true); },
       "3\ntrue\ntrue\n"},
      {"Joystick.Moved",
       "void M(uint j, sf::Joystick::Axis a, float p) { println(j); "
       "println(a == sf::Joystick::Axis::PovY); println(p); }",
       [](ScriptManager& s) { s.Hooks().CallByName("Joystick.Moved", 2u, Axis::PovY, -37.5f); },
       "2\ntrue\n-37.5\n"},
      {"Text.Entered", "void M(uint c) { println(c); }",
       [](ScriptManager& s) {
         // The hook declares a uint, while a bare '0' is a char; its code is 48.
         s.Hooks().CallByName("Text.Entered", static_cast<std::uint32_t>('0'));
       },
       "48\n"},
      {"OnCommand", "void M(const string&in a, const string&in b) { println(a + ' ' + b); }",
       [](ScriptManager& s) {
         // The hook takes string objects, and a bare literal would be a character array.
         s.Hooks().CallByName("OnCommand", std::string("01"), std::string("TURN_LEFT"));
       },
       "01 TURN_LEFT\n"},
      {"Draw", "void M(sf::Renderer@ r) { println(r.Id); }",
       [&](ScriptManager& s) { s.Hooks().CallByName("Draw", &target); }, "42\n"},
      {"OnLevelEnd", "void M() { println('ended'); }",
       [](ScriptManager& s) { s.Hooks().CallByName("OnLevelEnd"); }, "ended\n"},
  };
  for (const ArgumentCase& c : cases) {
    ScriptHarness fresh;  // no bindings left from the cases before
    AddStandIns(fresh);
    ::LoadBinder(fresh, c.hook, "M", c.method);
    ASSERT_TRUE(fresh.Run("void Bind()")) << c.method << ": " << fresh.exception;
    // Whatever loading and binding printed is dropped, so the comparison sees the hook's call
    // alone.
    fresh.ClearOutput();
    c.call(fresh.scripts);
    EXPECT_EQ(fresh.Out(), c.expected) << c.method;
  }
}

TEST_F(ScriptHooks, AddingTwiceBindsOnceAndRemovingDropsTheReference) {
  ASSERT_TRUE(
      h.Load("class A { void M() { println('called'); }\n"
             "  void Bind() { Hooks::Add('OnLevelEnd', 'M'); Hooks::Add('OnLevelEnd', 'M'); }\n"
             "  void Unbind() { Hooks::Remove('OnLevelEnd', 'M'); } }\n"
             "A obj;\nvoid Bind() { obj.Bind(); }\nvoid Unbind() { obj.Unbind(); }\n"));
  asIScriptObject* obj = h.GlobalObject("obj");
  const int before = ScriptHarness::RefCount(obj);
  ASSERT_TRUE(h.Run("void Bind()"));
  // One more reference, not two: the second Add finds the pair of object and method already bound.
  EXPECT_EQ(ScriptHarness::RefCount(obj), before + 1);
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "called\n");

  ASSERT_TRUE(h.Run("void Unbind()"));
  // Back at the starting count, which leaves the global as the holder it was before Bind().
  EXPECT_EQ(ScriptHarness::RefCount(obj), before);
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "");
}

// A method that takes its object's last binding away keeps running on a live object;
// its other bindings in the copy still run, and it goes when the call is over.
TEST_F(ScriptHooks, ObjectRemovingItsLastBindingLivesUntilTheCallEnds) {
  ASSERT_TRUE(
      h.Load("class A { int value = 5;\n"
             "  ~A() { println('destroyed'); }\n"
             "  void Bind() { Hooks::Add('OnLevelEnd', 'M'); Hooks::Add('OnLevelEnd', 'N'); }\n"
             "  void M() { Hooks::Remove('OnLevelEnd'); Hooks::Remove('OnLevelEnd', 'N');\n"
             "    println('after remove ' + value); }\n"
             "  void N() { println('still called ' + value); } }\n"
             "class B { void Bind() { Hooks::Add('OnLevelEnd', 'M'); }\n"
             "  void M() { println('next binding'); } }\n"
             "B b;\n"
             "void Bind() { A().Bind(); b.Bind(); }\n"));
  // The A made in Bind() is a temporary, so once the function returns only its two bindings keep
  // it alive. The object b is a global and outlives its call.
  ASSERT_TRUE(h.Run("void Bind()"));
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  // N still runs after its removal because the call works through a copy of the bindings. That
  // copy also keeps the object alive, so its destructor prints only after the binding of b has
  // run.
  EXPECT_EQ(h.Out(), "after remove 5\nstill called 5\nnext binding\ndestroyed\n");
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "next binding\n");
}

}  // namespace

namespace {

// Moving bindings to a restored copy takes the first binding of the object in each
// hook; a second method of the same object on the same hook stays with the old one.
TEST_F(ScriptHooks, AfterAReloadOnlyTheFirstBindingOfAnObjectFollowsIt) {
  const std::string v1 =
      "class A { int n = 0;\n"
      "  A() { Hooks::Add('OnLevelEnd', 'First'); Hooks::Add('OnLevelEnd', 'Second'); }\n"
      "  void First() { n++; println('v1 first ' + n); }\n"
      "  void Second() { println('v1 second ' + n); } }\n"
      "void OnLoad() { A(); }\n";
  std::string v2 = v1;
  // Both strings are four characters long and the new one does not contain the old, so the loop
  // ends once each message is changed.
  for (std::size_t at; (at = v2.find("'v1 ")) != std::string::npos;) v2.replace(at, 4, "'v2 ");

  ASSERT_TRUE(h.Load(v1)) << h.Err();
  // Brings n to 1 before the reload, so that kept state can be told from a fresh object.
  h.scripts.Hooks().CallByName("OnLevelEnd");
  ASSERT_TRUE(h.Load(v2)) << h.Err();
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  // First runs on the copy, which took over n as 1 and raises it to 2. Second runs the old code on
  // the old object, where n is still 1.
  EXPECT_EQ(h.Out(), "v2 first 2\nv1 second 1\n");

  // The copy is followed with its own callback: the next reload moves it again.
  std::string v3 = v2;
  for (std::size_t at; (at = v3.find("'v2 ")) != std::string::npos;) v3.replace(at, 4, "'v3 ");
  ASSERT_TRUE(h.Load(v3)) << h.Err();
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "v3 first 3\nv1 second 1\n");
}

// The same with enough bound objects that a reload looks bindings up by object rather
// than scanning the list: each object's first binding moves, in place, and only that.
TEST_F(ScriptHooks, AfterAReloadOfManyBoundObjectsEachFirstBindingFollowsItsObject) {
  const std::string v1 =
      "class A { int id;\n"
      "  A(int i) { id = i; Hooks::Add('OnLevelEnd', 'First'); Hooks::Add('OnLevelEnd', "
      "'Second'); }\n"
      "  void First() { println('v1 first ' + id); }\n"
      "  void Second() { println('v1 second ' + id); } }\n"
      "void OnLoad() { for (int i = 0; i < 20; i++) A(i); }\n";
  // Builds the lines for objects 0 to 19 in binding order, first and second by turns. A binding
  // that moved to the end of the list instead of keeping its place would break this order.
  const auto expected = [](const std::string& version) {
    std::string out;
    for (int i = 0; i < 20; ++i)
      out += version + " first " + std::to_string(i) + "\nv1 second " + std::to_string(i) + "\n";
    return out;
  };
  ASSERT_TRUE(h.Load(v1)) << h.Err();
  for (const char* version : {"v2", "v3"}) {
    // Starts from v1 in both rounds, so the text searched for is there each time. The second round
    // reloads bindings that the first has already moved.
    std::string next = v1;
    const std::string from = "'v1 first";
    next.replace(next.find(from), from.size(), std::string("'") + version + " first");
    ASSERT_TRUE(h.Load(next)) << h.Err();
    h.ClearOutput();
    h.scripts.Hooks().CallByName("OnLevelEnd");
    EXPECT_EQ(h.Out(), expected(version));
  }
}

}  // namespace
