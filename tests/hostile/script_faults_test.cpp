// Every fault of the hostile table, run in every place where the host runs script code.
// The host must come out of each one running: the fault raises (or ends the call
// silently where the host runs the code itself), the globals keep the values they had,
// the other bindings of a hook still run, and a later good reload still reloads.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>

#include "support/ScriptHarness.h"
#include "support/StatementClock.h"
#include "tests/hostile/HostileFaults.h"
#include "tests/hostile/HostileHost.h"

namespace {

using hostile::Fault;

enum class Place {
  Function,          // a global function that native code runs
  OnLoad,            // the module's "OnLoad", run by its first load
  OnReload,          // the module's "OnReload", run by a reload
  HookMethod,        // a bound method, followed by another binding of the same hook
  ToString,          // "string ToString() const", run by print
  Destructor,        // a script destructor, run when the object goes out of scope
  ReloadInitialiser  // a global initialiser of a reload, which then fails to build
};

struct PlaceCase {
  const char* name;
  Place place;
  int keptAfter;   // "kept" once the place has run: 10 from Setup, 1 per run of Hit
  int heardAfter;  // runs of the calm binding, which comes after the hostile one
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

const PlaceCase kPlaces[] = {
    {"Function", Place::Function, 11, 0}, {"OnLoad", Place::OnLoad, 11, 0},
    {"OnReload", Place::OnReload, 11, 0}, {"HookMethod", Place::HookMethod, 12, 2},
    {"ToString", Place::ToString, 11, 0}, {"Destructor", Place::Destructor, 11, 0},
};

// The reload must fail and leave the old module with its value running. It does not:
// the scratch build runs no global initialisers, so they first run when the new module
// loads its bytecode, after the old module has been discarded, and the failed load
// leaves the script with no module at all (script/Modules.cpp, LoadFromMemory).
const PlaceCase kReloadInitialiser = {"ReloadInitialiser", Place::ReloadInitialiser, 10, 0};

// The module every case loads; `extra` is what the place adds.
std::string Script(const Fault& fault, const std::string& extra) {
  return std::string(hostile::kFaultSupport) +
         "int kept = 0;\n"
         "int reached = 0;\n"
         "void Fault() { " +
         fault.statement +
         " }\n"
         "void Hit() { kept++; Fault(); reached++; }\n"
         "class Calm {\n"
         "  int heard = 0;\n"
         "  void Bind() { Hooks::Add('Text.Entered', 'On'); }\n"
         "  void On(uint c) { heard++; }\n"
         "}\n"
         "Calm calm;\n"
         "class Hostile {\n"
         "  void Bind() { Hooks::Add('Text.Entered', 'On'); }\n"
         "  void On(uint c) { Hit(); }\n"
         "}\n"
         "class Shown { string ToString() const { Hit(); return 'shown'; } }\n"
         "class Doomed { ~Doomed() { Hit(); } }\n"
         "void BindHostile() { Hostile h; h.Bind(); }\n"
         "void Setup() { kept += 10; calm.Bind(); }\n"
         "void Direct() { Hit(); }\n"
         "void Show() { Shown s; print('<'); print(s); println('>'); }\n"
         "void Drop() { { Doomed d; } println('dropped'); }\n"
         "void Good() { println('good ' + kept); }\n"
         "void Heard() { println('heard ' + calm.heard); }\n" +
         extra;
}

// Every fault of the table ends by itself (the recursion at the call-stack bound), so the
// budget counts statements: a loaded machine must not turn the fault a case expects into
// a stop by the budget.
class ScriptFaultTest : public ::testing::TestWithParam<std::tuple<Fault, PlaceCase>>,
                        protected hostile::HostileHost {
 protected:
  ScriptFaultTest() { CountStatements(h.scripts.Budget()); }
};

TEST_P(ScriptFaultTest, RaisesAndLeavesTheHostRunningWithItsState) {
  const Fault& fault = std::get<0>(GetParam());
  const PlaceCase& place = std::get<1>(GetParam());
  h.Init();
  h.ClearOutput();

  ASSERT_TRUE(Load(Script(fault, place.place == Place::OnLoad ? "void OnLoad() { Hit(); }" : "")))
      << h.Err();
  if (place.place == Place::HookMethod) {
    ASSERT_TRUE(h.Run("void BindHostile()")) << h.exception;
  }
  ASSERT_TRUE(h.Run("void Setup()")) << h.exception;
  h.ClearOutput();

  switch (place.place) {
    case Place::Function:
      EXPECT_FALSE(h.Run("void Direct()"));
      EXPECT_EQ(h.exception, fault.exception);
      break;
    case Place::OnLoad:
      break;  // ran with the load above, which succeeded all the same
    case Place::OnReload:
      EXPECT_TRUE(Load(Script(fault, "void OnReload() { Hit(); }"))) << h.Err();
      break;
    case Place::HookMethod:
      Type();
      Type();
      break;
    case Place::ToString:
      EXPECT_EQ(Finished("void Show()"), "<>\n");
      break;
    case Place::Destructor:
      EXPECT_EQ(Finished("void Drop()"), "dropped\n");
      break;
    case Place::ReloadInitialiser:
      EXPECT_FALSE(Load(Script(fault,
                               "int Poison() { Hit(); return 1; }\n"
                               "int poisoned = Poison();\n")));
      // The engine names the failed initialiser.
      EXPECT_NE(h.Err().find("Failed to initialize global variable 'poisoned'"), std::string::npos)
          << h.Err();
      h.ClearOutput();
      break;
  }
  // A call the host made reports its script exception once, at its place, however often
  // it recurs; the script's own calls (a direct run, a destructor) are the script's
  // business, and the load's own report went with the output cleared above.
  const bool reported = place.place == Place::OnReload || place.place == Place::HookMethod ||
                        place.place == Place::ToString;
  if (reported) {
    const std::string err = h.Err();
    EXPECT_EQ(err.rfind("Script exception (hostile.as:", 0), 0u) << err;
    EXPECT_NE(err.find("): " + std::string(fault.exception) + "\n  in "), std::string::npos) << err;
    EXPECT_EQ(err.find("Script exception", 1), std::string::npos) << "reported twice:\n" << err;
  } else {
    EXPECT_EQ(h.Err(), "");
  }
  h.ClearOutput();
  EXPECT_EQ(Global("reached"), 0) << "the code after the fault ran";
  EXPECT_EQ(Global("kept"), place.keptAfter);

  const std::string kept = std::to_string(place.keptAfter);
  EXPECT_EQ(Finished("void Good()"), "good " + kept + "\n");
  EXPECT_EQ(Finished("void Heard()"), "heard " + std::to_string(place.heardAfter) + "\n");

  // A good reload still reloads and keeps the state.
  h.ClearOutput();
  ASSERT_TRUE(Load(Script(fault, "void OnReload() { println('reloaded ' + kept); }"))) << h.Err();
  EXPECT_EQ(h.Out(), "reloaded " + kept + "\n");
  // The hook still reaches the calm binding, which followed its object.
  Type();
  EXPECT_EQ(Finished("void Heard()"), "heard " + std::to_string(place.heardAfter + 1) + "\n");
  EXPECT_EQ(Global("reached"), 0);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Fault, PlaceCase>>& info) {
  return std::string(std::get<0>(info.param).name) + "_In" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Hostile, ScriptFaultTest,
                         ::testing::Combine(::testing::ValuesIn(hostile::kFaults),
                                            ::testing::ValuesIn(kPlaces)),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(HostileReload, ScriptFaultTest,
                         ::testing::Combine(::testing::ValuesIn(hostile::kFaults),
                                            ::testing::Values(kReloadInitialiser)),
                         CaseName);

// Recursion through native code: print runs ToString in a context of its own, which
// prints again. The engine's bound on nested calls ends it; the outer call goes on.
TEST(HostileRecursion, ThroughToStringAndPrintEndsAtTheNestingBound) {
  ScriptHarness h;
  ASSERT_TRUE(h.Load(R"(
    int depth = 0;
    class Mirror { string ToString() const { depth++; Mirror m; print(m); return "|"; } }
    void Show() { Mirror m; print(m); println(" after"); }
    void Good() { println("good " + depth); }
  )"));
  h.ClearOutput();
  ASSERT_TRUE(h.Run("void Show()")) << h.exception;
  const std::string out = h.Out();
  const int depth = *h.Global<int>("depth");
  EXPECT_GT(depth, 10);
  EXPECT_LT(depth, 1000);
  EXPECT_EQ(out, std::string(static_cast<std::size_t>(depth), '|') + " after\n");
  h.ClearOutput();
  ASSERT_TRUE(h.Run("void Good()")) << h.exception;
  EXPECT_EQ(h.Out(), "good " + std::to_string(depth) + "\n");
}

// A resize within the array's byte limit, of an array of objects, makes one object per
// element; past a million live objects of one type the script library's own assertion
// ended the program (its reference count check). The objects are made, and go.
TEST(HostileResize, AMillionObjectsOfOneClassDoNotEndTheProgram) {
  ScriptHarness h;
  // Their constructors run a few million statements, for a while in the sanitizer build;
  // the budget is not what is tested.
  CountStatements(h.scripts.Budget());
  h.scripts.Budget().SetBudget(std::chrono::minutes(1));
  ASSERT_TRUE(
      h.Load("class Victim { int n; }\n"
             "uint made = 0;\n"
             "void Grow() { array<Victim> many; many.resize(1100000); made = many.length(); }"));
  EXPECT_TRUE(h.Run("void Grow()")) << h.exception;
  EXPECT_EQ(*h.Global<unsigned>("made"), 1100000u);
}

}  // namespace
