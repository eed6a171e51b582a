// The length of the time budget: a second of the call's own running, measured on a clock
// that only the script moves, so the machine's speed cannot change where it stops.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// Each Advance() the script calls is a microsecond on the budget's clock.
TimeBudget::Clock::time_point fakeNow;
TimeBudget::Clock::time_point FakeNow() { return fakeNow; }
void Advance() { fakeNow += std::chrono::microseconds(1); }

class TimeBudgetTest : public ::testing::Test {
 protected:
  TimeBudgetTest() {
    fakeNow = {};
    h.scripts.AddExtension("Fake clock", [](asIScriptEngine* engine) {
      ASSERT_GE(engine->RegisterGlobalFunction("void Advance()", asFUNCTION(Advance), asCALL_CDECL),
                0);
    });
    h.scripts.Budget().SetClock(&FakeNow);
  }
  ScriptHarness h;
};

// The budget as the game has it: no test sets it here.
TEST_F(TimeBudgetTest, ACallIsStoppedAfterOneSecondAndNotBefore) {
  ASSERT_TRUE(
      h.Load("int ticks = 0;\n"
             "void Work(int n) { for (int i = 0; i < n; i++) { Advance(); ticks++; } }\n"
             "void Forever() { while (true) { Advance(); ticks++; } }\n"));

  // 0.99 s of work ends.
  EXPECT_TRUE(h.Run("void Work(int)", [](asIScriptContext* c) { c->SetArgDWord(0, 990000); }));
  EXPECT_EQ(*h.Global<int>("ticks"), 990000);
  EXPECT_EQ(h.Err(), "");

  // The clock is read every few thousand statements, a few milliseconds of this loop:
  // the stop comes within 1% after the second.
  *h.Global<int>("ticks") = 0;
  EXPECT_FALSE(h.Run("void Forever()"));
  const int ticks = *h.Global<int>("ticks");
  EXPECT_GE(ticks, 1000000);
  EXPECT_LE(ticks, 1010000);
  EXPECT_NE(h.Err().find("'void Forever()' ran for more than 1000 ms and was stopped"),
            std::string::npos)
      << h.Err();
}

}  // namespace
