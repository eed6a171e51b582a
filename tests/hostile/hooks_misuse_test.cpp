// Hooks::Add and Hooks::Remove used where and how they were never meant to be, and
// Unload of the module whose objects are bound. A control object of another module is
// bound to the same hook first; it must be called on every call, before and after,
// and the module's own objects must be let go by Unload, whatever they did.

#include <gtest/gtest.h>
#include <scripthelper.h>

#include <string>

#include "support/ScriptHarness.h"

namespace {

using namespace AngelScript;

struct MisuseCase {
  const char* name;
  const char* script;       // "misuse.as"; its "void main()" runs once
  const char* untilUnload;  // printed by main and two calls of "OnLevelEnd"
  const char* afterUnload;  // printed by Unload("misuse.as") and one more call
};

void PrintTo(const MisuseCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kControl = R"(
  int calls = 0;
  class Control {
    void Bind() { Hooks::Add("OnLevelEnd", "Run"); }
    void Run() { calls++; println("control"); }
  }
  void OnLoad() { Control c; c.Bind(); }
)";

const MisuseCase kCases[] = {
    {"AddFromADestructor",
     R"(class Ghost {
          ~Ghost() {
            try { Hooks::Add("OnLevelEnd", "Haunt"); println("bound"); }
            catch { println(getExceptionInfo()); }
          }
          void Haunt() { println("haunt"); }
        }
        void main() { Ghost g; })",
     "Hooks::Add cannot bind an object that is being destroyed\ncontrol\ncontrol\n", "control\n"},
    {"AddAgainFromTheDestructorThatUnloadRuns",
     R"(class Ghost {
          void Bind() { Hooks::Add("OnLevelEnd", "Haunt"); }
          ~Ghost() {
            try { Hooks::Add("OnLevelEnd", "Haunt"); println("bound again"); }
            catch { println(getExceptionInfo()); }
          }
          void Haunt() { println("haunt"); }
        }
        void main() { Ghost g; g.Bind(); })",
     "control\nhaunt\ncontrol\nhaunt\n",
     "Hooks::Add cannot bind an object that is being destroyed\ncontrol\n"},
    {"RemoveFromTheDestructorThatUnloadRuns",
     R"(class Ghost {
          void Bind() { Hooks::Add("OnLevelEnd", "Haunt"); }
          ~Ghost() {
            Hooks::Remove("OnLevelEnd", "Haunt");
            try { Hooks::Remove("OnLevelEnd"); } catch { println(getExceptionInfo()); }
          }
          void Haunt() { println("haunt"); }
        }
        void main() { Ghost g; g.Bind(); })",
     "control\nhaunt\ncontrol\nhaunt\n", "No such hook registered\ncontrol\n"},
    {"DestructorThatUnloadRunsRaises",
     R"(int Zero() { return 0; }
        class Doomed {
          void Bind() { Hooks::Add("OnLevelEnd", "Run"); }
          void Run() { println("doomed"); }
          ~Doomed() { println("going"); int z = 1 / Zero(); println("not reached"); }
        }
        void main() { Doomed d; d.Bind(); })",
     "control\ndoomed\ncontrol\ndoomed\n", "going\ncontrol\n"},
    {"RemovedAndAddedAThousandTimesDuringTheCall",
     R"(class Churn {
          int n = 0;
          void Bind() { Hooks::Add("OnLevelEnd", "Run"); }
          void Run() {
            n++;
            for (int i = 0; i < 1000; i++) {
              Hooks::Remove("OnLevelEnd", "Run");
              Hooks::Add("OnLevelEnd", "Run");
            }
            println("churn " + n);
          }
          ~Churn() { println("churn gone"); }
        }
        void main() { Churn c; c.Bind(); })",
     "control\nchurn 1\ncontrol\nchurn 2\n", "churn gone\ncontrol\n"},
    {"AThousandObjectsOnOneHook",
     R"(int runs = 0;
        class Many { void Bind() { Hooks::Add("OnLevelEnd", "Run"); } void Run() { runs++; } }
        class Last { void Bind() { Hooks::Add("OnLevelEnd", "Run"); }
                     void Run() { println("runs " + runs); } }
        void main() {
          for (int i = 0; i < 1000; i++) { Many m; m.Bind(); }
          Last l; l.Bind();
        })",
     "control\nruns 1000\ncontrol\nruns 2000\n", "control\n"},
    {"OddNames",
     R"(class Odd {
          void Run() { println("odd"); }
          void Try(const string&in hook, const string&in method) {
            try { Hooks::Add(hook, method); println("bound " + hook); }
            catch { println(getExceptionInfo()); }
          }
          void Untry(const string&in hook, const string&in method) {
            try { Hooks::Remove(hook, method); println("removed " + method); }
            catch { println(getExceptionInfo()); }
          }
        }
        void main() {
          Odd o;
          o.Try("", "Run");
          o.Try("onlevelend", "Run");
          o.Try("OnLevelEnd ", "Run");
          o.Try("OnLevelEnd", "");
          o.Try("OnLevelEnd", "run");
          o.Untry("OnLevelEnd", "");
          o.Untry("", "");
        })",
     "No such hook\nNo such hook\nNo such hook\nNo method '' in class 'Odd'\n"
     "No method 'run' in class 'Odd'\nNo such hook registered\nNo such hook\n"
     "control\ncontrol\n",
     "control\n"},
    {"AddFromANestedCallOfToString",
     R"(class Shown {
          string ToString() const { Hooks::Add("OnLevelEnd", "Run"); return "shown"; }
          void Run() { println("shown runs"); }
        }
        void main() { Shown s; println(s); })",
     "shown\ncontrol\nshown runs\ncontrol\nshown runs\n", "control\n"},
    {"AddInAConstructorThatThenRaises",
     // Members are built before the constructor's body: the object is whole.
     R"(int Zero() { return 0; }
        class Half {
          string text = "whole";
          Half() { Hooks::Add("OnLevelEnd", "Run"); int z = 1 / Zero(); }
          void Run() { println("half is " + text); }
        }
        void main() { try { Half h; } catch { println(getExceptionInfo()); } })",
     "Divide by zero\ncontrol\nhalf is whole\ncontrol\nhalf is whole\n", "control\n"},
};

class HooksMisuseTest : public ::testing::TestWithParam<MisuseCase> {
 protected:
  HooksMisuseTest() {
    h.scripts.AddExtension("Exceptions", RegisterExceptionRoutines);
    h.scripts.Hooks().Declare("OnLevelEnd", "void f()");
  }

  ScriptHarness h;
};

TEST_P(HooksMisuseTest, TheOtherBindingsRunAndUnloadLetsGo) {
  const MisuseCase& c = GetParam();
  ASSERT_TRUE(h.Load(kControl, "control.as")) << h.Err();
  ASSERT_TRUE(h.Load(c.script, "misuse.as")) << h.Err();
  h.ClearOutput();
  ASSERT_TRUE(h.Run("void main()")) << h.exception;
  h.scripts.Hooks().CallByName("OnLevelEnd");
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), c.untilUnload);

  h.ClearOutput();
  h.scripts.Unload("misuse.as");
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), c.afterUnload);
  EXPECT_EQ(*h.Global<int>("calls", "control.as"), 3);

  // The name loads afresh; the control module and its binding are untouched.
  h.ClearOutput();
  ASSERT_TRUE(h.Load(kControl, "misuse.as")) << h.Err();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "control\ncontrol\n");
  EXPECT_EQ(h.Err(), "");
}

INSTANTIATE_TEST_SUITE_P(Hostile, HooksMisuseTest, ::testing::ValuesIn(kCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A module's object held by another module outlives the Unload that drops its bindings,
// and the holder can still use it after the unloaded name is loaded with other code.
TEST(HostileUnload, AnObjectAnotherModuleHoldsOutlivesItsBindings) {
  ScriptHarness h;
  h.scripts.Hooks().Declare("OnLevelEnd", "void f()");
  const std::string keeper = R"(
    shared interface IPart { void Poke(); }
    IPart@ held;
    void Keep(IPart@ p) { @held = p; }
    void PokeHeld() { if (held is null) println("none held"); else held.Poke(); }
  )";
  ASSERT_TRUE(h.Load(keeper, "keeper.as")) << h.Err();
  ASSERT_TRUE(h.Load(R"(
    shared interface IPart { void Poke(); }
    import void Keep(IPart@ p) from "keeper.as";
    int pokes = 0;
    class Part : IPart {
      string name = "part";
      void Poke() { pokes++; println(name + " poked " + pokes); }
      void Bind() { Hooks::Add("OnLevelEnd", "Poke"); }
      ~Part() { println("part gone"); }
    }
    void OnLoad() { Part p; p.Bind(); Keep(p); }
  )",
                     "part.as"))
      << h.Err();
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  h.scripts.Unload("part.as");
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "part poked 1\n");
  ASSERT_TRUE(h.Run("void PokeHeld()", {}, "keeper.as")) << h.exception;

  ASSERT_TRUE(h.Load("class Other {} void OnLoad() { println('other code'); }", "part.as"));
  ASSERT_TRUE(h.Run("void PokeHeld()", {}, "keeper.as")) << h.exception;
  // The keeper's reload keeps its handle: the object still lives and its interface is
  // shared, so nothing that still fits is lost.
  ASSERT_TRUE(h.Load(keeper, "keeper.as")) << h.Err();
  ASSERT_TRUE(h.Run("void PokeHeld()", {}, "keeper.as")) << h.exception;
  EXPECT_EQ(h.Out(), "part poked 1\npart poked 2\nother code\npart poked 3\npart poked 4\n");
}

// A member initialiser that binds the object, followed by one that raises, leaves a bound
// object whose later members were never built. The script library gives no way to tell
// such an object from a whole one (a script that keeps a handle to it crashes the same
// way, without hooks), so the next call of the hook reads a string that does not exist.
TEST(HostileHooks, DISABLED_AnObjectBoundByAFailedMemberInitialiserIsNeverCalled) {
  ScriptHarness h;
  h.scripts.Hooks().Declare("OnLevelEnd", "void f()");
  ASSERT_TRUE(h.Load(R"(
    int Zero() { return 0; }
    class Half {
      int bound = Bind();
      int poison = 1 / Zero();
      string text = "never built";
      int Bind() { Hooks::Add("OnLevelEnd", "Run"); return 1; }
      void Run() { println(text); }
    }
    void main() { Half h; }
  )"));
  EXPECT_FALSE(h.Run("void main()"));
  h.ClearOutput();
  h.scripts.Hooks().CallByName("OnLevelEnd");
  EXPECT_EQ(h.Out(), "");
}

}  // namespace
