// Script code that never ends, in every place where the host runs script code. The host
// stops the call once it has run past its time budget, says so on standard error, keeps
// the state, and calls a stopped function no more until its script loads again.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "support/ScriptHarness.h"
#include "support/StatementClock.h"
#include "tests/hostile/HostileHost.h"

namespace {

using namespace std::chrono_literals;

enum class Place { HookMethod, OnLoad, OnReload, ToString, Destructor, ReloadInitialiser };

struct LoopCase {
  const char* name;
  Place place;
  const char* stopped;  // the declaration the host names
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

const LoopCase kLoops[] = {
    {"HookMethod", Place::HookMethod, "'void Hostile::On(uint)'"},
    {"OnLoad", Place::OnLoad, "'void OnLoad()'"},
    {"OnReload", Place::OnReload, "'void OnReload()'"},
    {"ToString", Place::ToString, "'string Shown::ToString() const'"},
    // Run by the library, not by the host: the function that was running is named.
    {"Destructor", Place::Destructor, "'void Spin()'"},
    {"ReloadInitialiser", Place::ReloadInitialiser, "'void Spin()'"},
};

// `spin` is the body of Spin(): an endless loop, or nothing once mended.
std::string Script(const std::string& spin, const std::string& extra = "") {
  return "int kept = 0;\n"
         "int spins = 0;\n"
         "void Spin() {\n"
         "  spins++;\n" +
         spin +
         "\n}\n"
         "class Calm {\n"
         "  int heard = 0;\n"
         "  void Bind() { Hooks::Add('Text.Entered', 'On'); }\n"
         "  void On(uint c) { heard++; }\n"
         "}\n"
         "Calm calm;\n"
         "class Hostile {\n"
         "  void Bind() { Hooks::Add('Text.Entered', 'On'); }\n"
         "  void On(uint c) { Spin(); }\n"
         "}\n"
         "class Shown { string ToString() const { Spin(); return 'shown'; } }\n"
         "class Doomed { ~Doomed() { Spin(); } }\n"
         "void Setup() { kept = 10; Hostile h; h.Bind(); calm.Bind(); }\n"
         "void Show() { Shown s; print('<'); print(s); println('>'); }\n"
         "void Drop() { { Doomed d; } println('dropped'); }\n"
         "void Report() { println('kept ' + kept + ' heard ' + calm.heard); }\n" +
         extra;
}

constexpr const char* kEndless = "  int n = 0; while (true) { n++; }";

class EndlessLoopTest : public ::testing::TestWithParam<LoopCase>, protected hostile::HostileHost {
 protected:
  EndlessLoopTest() { h.scripts.Budget().SetBudget(20ms); }
};

TEST_P(EndlessLoopTest, IsStoppedAndTheHostRunsOnWithItsState) {
  const LoopCase& loop = GetParam();
  h.Init();
  std::string report;  // what Report() printed once the loop was stopped
  const bool onLoad = loop.place == Place::OnLoad;
  ASSERT_TRUE(Load(Script(onLoad ? kEndless : "", "void OnLoad() { Setup(); Spin(); }")))
      << h.Err();
  if (!onLoad) {
    EXPECT_EQ(h.Err(), "");
  }
  switch (loop.place) {
    case Place::HookMethod:
      ASSERT_TRUE(Load(Script(kEndless)));
      Type();
      // Stopped once, then skipped: the calm binding after it hears both.
      Type();
      EXPECT_EQ(Global("spins"), 2);
      report = "kept 10 heard 2\n";
      break;
    case Place::OnLoad:
      report = "kept 10 heard 0\n";
      break;
    case Place::OnReload:
      EXPECT_TRUE(Load(Script(kEndless, "void OnReload() { kept++; Spin(); }"))) << h.Err();
      report = "kept 11 heard 0\n";
      break;
    case Place::ToString:
      ASSERT_TRUE(Load(Script(kEndless)));
      h.ClearOutput();
      ASSERT_TRUE(h.Run("void Show()")) << h.exception;
      EXPECT_EQ(h.Out(), "<>\n");
      break;
    case Place::Destructor:
      ASSERT_TRUE(Load(Script(kEndless)));
      h.ClearOutput();
      // The destructor runs inside the calling function's call, which is what stops.
      EXPECT_FALSE(h.Run("void Drop()"));
      EXPECT_EQ(h.Out(), "");
      break;
    case Place::ReloadInitialiser:
      EXPECT_FALSE(Load(Script(kEndless,
                               "int Poison() { Spin(); return 1; }\n"
                               "int poisoned = Poison();\n")));
      EXPECT_NE(h.Err().find("Failed to initialize global variable 'poisoned'"), std::string::npos)
          << h.Err();
      break;
  }
  const std::string err = h.Err();
  EXPECT_NE(err.find(loop.stopped), std::string::npos) << err;
  EXPECT_NE(err.find("Angelscript error (hostile.as:"), std::string::npos) << err;
  EXPECT_NE(err.find(" and was stopped; it is not called again until its script is loaded again"),
            std::string::npos)
      << err;
  if (!report.empty()) {
    EXPECT_EQ(Finished("void Report()"), report);
  }

  // A mended text reloads with the state, and what was stopped runs again.
  h.ClearOutput();
  ASSERT_TRUE(Load(Script("", "void OnReload() { Report(); }"))) << h.Err();
  EXPECT_EQ(h.Err(), "");
  const int spins = Global("spins");
  const int heard = loop.place == Place::HookMethod ? 2 : 0;
  const int kept = loop.place == Place::OnReload ? 11 : 10;
  EXPECT_EQ(h.Out(), "kept " + std::to_string(kept) + " heard " + std::to_string(heard) + "\n");
  Type();
  EXPECT_EQ(Global("spins"), spins + 1) << "the hook's method runs again";
  EXPECT_EQ(Finished("void Show()"), "<shown>\n");
}

INSTANTIATE_TEST_SUITE_P(Hostile, EndlessLoopTest, ::testing::ValuesIn(kLoops),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Another script's load gives a stopped function no new chance: an endless loop would
// stall the game again on every save of any file. Its own script's load does.
TEST(ScriptTimeBudget, AStoppedFunctionWaitsForItsOwnScript) {
  ScriptHarness h(ScriptHarness::Api::Game);
  h.scripts.Budget().SetBudget(50ms);
  const std::string spinning =
      "int spins = 0;\n"
      "class Spinner {\n"
      "  void Bind() { Hooks::Add('Text.Entered', 'On'); }\n"
      "  void On(uint c) { spins++; while (true) {} }\n"
      "}\n"
      "void OnLoad() { Spinner s; s.Bind(); }\n";
  const auto type = [&] { h.scripts.Hooks().CallByName("Text.Entered", std::uint32_t(48)); };
  const std::string stopped = "'void Spinner::On(uint)' ran for more than 50 ms";
  ASSERT_TRUE(h.Load(spinning, "spin.as")) << h.Err();
  type();
  EXPECT_NE(h.Err().find(stopped), std::string::npos) << h.Err();

  ASSERT_TRUE(h.Load("int other = 1;\n", "other.as"));
  h.ClearOutput();
  type();
  EXPECT_EQ(*h.Global<int>("spins", "spin.as"), 1) << "not run again";
  EXPECT_EQ(h.Err(), "");

  ASSERT_TRUE(h.Load(spinning, "spin.as"));
  type();
  EXPECT_EQ(*h.Global<int>("spins", "spin.as"), 2) << "run again, with the state kept";
  EXPECT_NE(h.Err().find(stopped), std::string::npos) << h.Err();
}

// Native code that calls script again and again (a sort's comparisons, a search's
// opEquals, a sort predicate) goes on after one of those calls is stopped; each later one
// stops at once, so the call that started the sort ends within its budget. A sort too long
// for the budget is stopped the same way. The budget counts statements, so the long sort's
// array is filled before the stop however fast the machine is.
TEST(ScriptTimeBudget, StopsCallbacksThatSortsAndSearchesRunAgain) {
  ScriptHarness h;
  CountStatements(h.scripts.Budget());
  h.scripts.Budget().SetBudget(20ms);
  ASSERT_TRUE(h.Load(R"(
    class G {
      int v;
      G() {}
      G(int x) { v = x; }
      int opCmp(const G&in o) const { while (true) {} return 0; }
      bool opEquals(const G&in o) const { while (true) {} return false; }
    }
    bool Forever(const int&in a, const int&in b) { while (true) {} return a < b; }
    array<G> values = {G(3), G(2), G(1)};
    int after = 0;
    void SortValues() { values.sortAsc(); after++; }
    void FindValue() { values.find(G(2)); after++; }
    void CompareArrays() { array<G> other = values; bool same = values == other; after++; }
    void SortWithPredicate() { array<int> a = {3, 2, 1}; a.sort(Forever); after++; }
    uint filled = 0;
    void SortLong() {
      array<int> a;
      for (int i = 0; i < 3000; i++) a.insertLast(i);
      filled = a.length();
      a.sort(function(x, y) { return x > y; });
      after++;
    }
    void Count() { after++; }
  )")) << h.Err();
  for (const char* call : {"void SortValues()", "void FindValue()", "void CompareArrays()",
                           "void SortWithPredicate()", "void SortLong()"}) {
    h.ClearOutput();
    EXPECT_FALSE(h.Run(call)) << call;
    EXPECT_NE(h.Err().find("ran for more than 20 ms and was stopped"), std::string::npos)
        << call << "\n"
        << h.Err();
  }
  EXPECT_EQ(*h.Global<int>("after"), 0) << "no stopped call went on";
  EXPECT_EQ(*h.Global<unsigned>("filled"), 3000u) << "the long sort was not reached";
  ASSERT_TRUE(h.Run("void Count()")) << h.exception;
  EXPECT_EQ(*h.Global<int>("after"), 1);
}

// Calls that end within the budget are never stopped, however many run: each has a
// budget of its own. Counted in statements, each call takes a tenth of the budget.
TEST(ScriptTimeBudget, CallsWithinTheBudgetRunToTheEnd) {
  ScriptHarness h;
  CountStatements(h.scripts.Budget());
  ASSERT_TRUE(
      h.Load("int total = 0;\n"
             "void Count() { for (int i = 0; i < 100000; i++) total++; }"));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(h.Run("void Count()")) << h.exception;
  EXPECT_EQ(*h.Global<int>("total"), 2000000);
  EXPECT_EQ(h.Err(), "");
}

}  // namespace
