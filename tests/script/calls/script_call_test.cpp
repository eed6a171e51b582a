// The one call helper: how a call ended, where a script exception was raised, and that
// the context goes back to the pool clean whatever happened.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "script/calls/ScriptCall.h"
#include "script_api/UserData.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

constexpr const char* kScript =
    "class Box { int n; int Twice(int x) { return 2 * x + n; } }\n"
    "Box box;\n"
    "int Square(int x) { return x * x; }\n"
    "void Inner() {\n"
    "  Box@ none;\n"
    "  none.n = 1;\n"
    "}\n"
    "void Outer() { Inner(); }\n"
    "void Forever() { while (true) {} }\n"
    "bool Yes() { return true; }\n";

class ScriptCallTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may rely on the module
  // being there.
  void SetUp() override { ASSERT_TRUE(h.Load(kScript, "calls.as")); }
  asIScriptFunction* Function(const char* declaration) {
    return h.Module()->GetFunctionByDecl(declaration);
  }
  ScriptHarness h;
};

TEST_F(ScriptCallTest, FinishedCallGivesItsResult) {
  ScriptCall call(h.Engine(), Function("int Square(int)"));
  ASSERT_TRUE(call.Prepared());
  // The argument goes in between preparing and running, straight into the context that the call
  // holds.
  call.Context()->SetArgDWord(0, 7);
  EXPECT_EQ(call.Run().outcome, CallResult::Outcome::kFinished);
  EXPECT_EQ(call.Context()->GetReturnDWord(), 49u);

  ScriptCall yes(h.Engine(), Function("bool Yes()"));
  yes.Run();
  EXPECT_TRUE(yes.ReturnBool());
}

TEST_F(ScriptCallTest, MethodRunsOnTheObjectWithTypedArguments) {
  // `box` is declared as an object and not as a handle, so the address of the variable is that of
  // the object itself. Its property 0 is `n`, set to 5 next.
  auto* box = static_cast<asIScriptObject*>(h.Module()->GetAddressOfGlobalVar(0));
  *static_cast<int*>(box->GetAddressOfProperty(0)) = 5;
  ScriptCall call(h.Engine(), box->GetObjectType()->GetMethodByName("Twice"));
  ASSERT_TRUE(call.SetObject(box));
  // With `x` = 20 and `n` = 5 the method returns 2 * 20 + 5 = 45, so the result depends on both
  // the argument and the object.
  call.Arg(std::uint32_t(20));
  EXPECT_TRUE(call.Run().Finished());
  EXPECT_EQ(call.Context()->GetReturnDWord(), 45u);
}

TEST_F(ScriptCallTest, ExceptionCarriesMessagePlaceAndStackInnermostFirst) {
  ScriptCall call(h.Engine(), Function("void Outer()"));
  // The result is held by reference while `call` stays in scope to the end of the test.
  const CallResult& result = call.Run();
  ASSERT_EQ(result.outcome, CallResult::Outcome::kException);
  EXPECT_EQ(result.message, "Null pointer access");
  // Asserted before the frames are indexed: a shorter stack would be read out of bounds.
  ASSERT_EQ(result.stack.size(), 2u);
  EXPECT_EQ(result.stack[0].function, "void Inner()");
  EXPECT_EQ(result.stack[0].section, "calls.as");
  EXPECT_EQ(result.stack[0].line, 6);
  EXPECT_GT(result.stack[0].column, 0);
  EXPECT_EQ(result.stack[1].function, "void Outer()");
  EXPECT_EQ(result.stack[1].line, 8);
}

TEST_F(ScriptCallTest, BudgetStopsTheCallAndRefusesItsNextRun) {
  h.scripts.Budget().SetBudget(std::chrono::milliseconds(20));
  // Both rounds build a fresh `ScriptCall` for the same function, so whatever refuses the second
  // run must be remembered outside the call object. Either way the outcome is `kStopped`.
  for (int run = 0; run < 2; ++run) {
    ScriptCall call(h.Engine(), Function("void Forever()"));
    EXPECT_EQ(call.Run().outcome, CallResult::Outcome::kStopped) << "run " << run;
  }
}

TEST_F(ScriptCallTest, NothingRunsWithoutAFunctionOrAnObject) {
  ScriptCall none(h.Engine(), nullptr);
  EXPECT_FALSE(none.Prepared());
  EXPECT_EQ(none.Run().outcome, CallResult::Outcome::kNotRun);

  auto* box = static_cast<asIScriptObject*>(h.Module()->GetAddressOfGlobalVar(0));
  ScriptCall method(h.Engine(), box->GetObjectType()->GetMethodByName("Twice"));
  // A method needs an object, so refusing null leaves the call unable to run, and `ReturnBool`
  // then answers false.
  EXPECT_FALSE(method.SetObject(nullptr));
  EXPECT_EQ(method.Run().outcome, CallResult::Outcome::kNotRun);
  EXPECT_FALSE(method.ReturnBool());
}

TEST_F(ScriptCallTest, ContextGoesBackCleanAndDataIsCleared) {
  asIScriptContext* used = nullptr;
  // The fixture's address serves as a recognisable non-null pointer. It is compared and never
  // dereferenced as render states.
  const sf::RenderStates* states = reinterpret_cast<const sf::RenderStates*>(this);
  {
    // `Outer` ends in an exception, so the context is handed back after a failure. The inner scope
    // ends the call before the pool is asked again.
    ScriptCall call(h.Engine(), Function("void Outer()"));
    call.SetData<user_data::kRenderStates>(states);
    EXPECT_EQ(user_data::Get<user_data::kRenderStates>(call.Context()), states);
    call.Run();
    used = call.Context();
  }
  // The pool hands the same context out again, unprepared and without the data.
  asIScriptContext* next = h.Engine()->RequestContext();
  EXPECT_EQ(next, used);
  EXPECT_EQ(next->GetState(), asEXECUTION_UNINITIALIZED);
  EXPECT_EQ(user_data::Get<user_data::kRenderStates>(next), nullptr);
  // This context was requested by hand, without a `ScriptCall` to give it back.
  h.Engine()->ReturnContext(next);
}

}  // namespace
