// The script side of Timespan and Timestamp: the calendar function in fixed time zones, the
// clock readings against the native clock, and what scripts may not write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/Time.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// Sets TZ for the test and puts the previous zone back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld = old != nullptr;
    // Copied into a string because the setenv call below may invalidate the text that getenv
    // points to.
    if (hadOld) previous = old;
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again, so that local time conversions use the new zone from here
    // on.
    tzset();
  }
  // A variable that was not set before is removed instead of set to an empty text, because the C
  // library treats an empty TZ differently from a missing one.
  ~TimeZone() {
    if (hadOld)
      setenv("TZ", previous.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool hadOld = false;
  std::string previous;
};

class TimeApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.Init();
    h.ClearOutput();
  }

  // Builds `body` as "Timestamp f()" and returns the stamp it gives back.
  Timestamp StampOf(const std::string& body) {
    // A function that returns a value cannot use ASSERT, so a failed load is recorded and the code
    // goes on. That is why the module and the function are checked for null below, and a default
    // stamp is returned when either is missing.
    EXPECT_TRUE(h.Load("Timestamp f() { " + body + " }")) << h.Err();
    Timestamp result;
    asIScriptFunction* f = h.Module() ? h.Module()->GetFunctionByDecl("Timestamp f()") : nullptr;
    if (!f) return result;
    asIScriptContext* context = h.Engine()->RequestContext();
    context->Prepare(f);
    EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
    // The returned object belongs to the context, so it is copied out before the context goes back
    // to the engine. The pointer is null when the script did not finish.
    if (void* returned = context->GetReturnObject()) result = *static_cast<Timestamp*>(returned);
    h.Engine()->ReturnContext(context);
    return result;
  }

  ScriptHarness h{ScriptHarness::Api::Game};
};

TEST_F(TimeApiTest, RegisteredAsDeclaredInOrder) {
  struct TypeCase {
    const char* name;
    asQWORD flags;
    std::vector<std::string> methods;
  };
  // The flags tell AngelScript how the C++ type is passed and returned by value in native calls,
  // so they have to follow the real class. The two types differ: Timestamp carries the constructor
  // flag and Timespan does not.
  const TypeCase types[] = {
      {"Timestamp",
       asOBJ_APP_CLASS_C,
       {"Timestamp& opAssign(const Timestamp&in)", "Timestamp opAdd(const Timespan&in) const",
        "Timespan opSub(const Timestamp&in) const", "int opCmp(const Timestamp&in) const",
        "string opConv() const", "string ToString() const"}},
      {"Timespan",
       asOBJ_APP_CLASS,
       {"Timespan& opAssign(const Timespan&in)", "int opCmp(const Timespan&in) const",
        "int64 get_Count() const", "int64 get_Nanoseconds() const",
        "int64 get_Milliseconds() const", "float get_Seconds() const", "string opConv() const",
        "string ToString() const"}},
  };
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.name);
    asITypeInfo* type = h.Engine()->GetTypeInfoByDecl(c.name);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetNamespace(), "");
    EXPECT_EQ(type->GetSize(), 8u);
    EXPECT_EQ(type->GetFlags(), asOBJ_VALUE | asOBJ_POD | c.flags | asOBJ_APP_CLASS_ALLINTS);
    EXPECT_EQ(type->GetPropertyCount(), 0u);
    ASSERT_EQ(type->GetMethodCount(), c.methods.size());
    // The declaration is asked for without object name and namespace but with parameter names,
    // which is the form used in the table.
    for (asUINT i = 0; i < c.methods.size(); ++i)
      EXPECT_EQ(type->GetMethodByIndex(i)->GetDeclaration(false, false, true), c.methods[i]);
  }

  const std::vector<std::string> functions = {
      "Timestamp get_Now()",
      "Timespan get_Total()",
      "Timestamp At(uint year, uint mon, uint day, uint h = 0, uint m = 0, uint s = 0)",
      "Timespan Nanoseconds(int64)",
      "Timespan Milliseconds(int64)",
      "Timespan Seconds(float)",
  };
  std::vector<std::string> registered;
  // Walks every global function and keeps those in the Time namespace in the engine's order, so an
  // extra, missing or moved function fails the comparison.
  for (asUINT i = 0; i < h.Engine()->GetGlobalFunctionCount(); ++i) {
    asIScriptFunction* f = h.Engine()->GetGlobalFunctionByIndex(i);
    if (std::string(f->GetNamespace()) == "Time")
      registered.push_back(f->GetDeclaration(false, false, true));
  }
  EXPECT_EQ(registered, functions);
}

struct CalendarCase {
  const char* call;
  const char* line;
  std::int64_t unixSeconds;
};

TEST_F(TimeApiTest, AtWritesAndReturnsTheStampOfALocalTime) {
  // In UTC local time equals Unix time, so the expected seconds hold on a machine in whatever
  // zone.
  TimeZone utc("UTC");
  // Month 13 of 2015 becomes January 2016, day 0 of March 2016 becomes the day before the 1st,
  // which is the 29th in a leap year, and 86400 seconds carry into the next day.
  const CalendarCase cases[] = {
      {"Time::At(2015, 12, 14, 9, 5, 3)", "2015-12-14 09:05:03", 1450083903},
      {"Time::At(2015, 12, 14)", "2015-12-14 00:00:00", 1450051200},
      {"Time::At(1970, 1, 1)", "1970-01-01 00:00:00", 0},
      // Out-of-range fields are normalised by the C library.
      {"Time::At(2015, 13, 1)", "2016-01-01 00:00:00", 1451606400},
      {"Time::At(2016, 3, 0)", "2016-02-29 00:00:00", 1456704000},
      {"Time::At(2016, 1, 1, 0, 0, 86400)", "2016-01-02 00:00:00", 1451692800},
  };
  for (const CalendarCase& c : cases) {
    SCOPED_TRACE(c.call);
    // Time::At prints the date besides returning it, so the line left by the previous case has to
    // go first.
    h.ClearOutput();
    const Timestamp stamp = StampOf(std::string("return ") + c.call + ";");
    EXPECT_EQ(h.Out(), std::string(c.line) + "\n");
    EXPECT_EQ(stamp, FromUnixSeconds(c.unixSeconds));
    EXPECT_EQ(ToString(stamp), c.line);
  }
}

TEST_F(TimeApiTest, AtLetsTheCLibraryDecideOnDaylightSavingTime) {
  // Central European time, summer time from the last Sunday of March to that of October.
  TimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
  // Noon in July is two hours ahead of UTC and gives 10:00 UTC; noon in January is one hour ahead
  // and gives 11:00 UTC. The script does not say which applies.
  EXPECT_EQ(StampOf("return Time::At(2015, 7, 1, 12);"), FromUnixSeconds(1435744800));
  EXPECT_EQ(StampOf("return Time::At(2015, 1, 1, 12);"), FromUnixSeconds(1420110000));
  // Both lines are here because the output is not cleared between the two calls.
  EXPECT_EQ(h.Out(), "2015-07-01 12:00:00\n2015-01-01 12:00:00\n");
}

TEST_F(TimeApiTest, DefaultStampIsTheClockEpochInLocalTime) {
  TimeZone utc("UTC");
  ASSERT_TRUE(h.Load("string text; void main() { text = string(Timestamp()); }"));
  ASSERT_TRUE(h.Run("void main()"));
  EXPECT_EQ(*h.Global<std::string>("text"), ToString(Timestamp()));
  EXPECT_EQ(StampOf("return Timestamp();"), Timestamp());
}

TEST_F(TimeApiTest, NowAndTotalReadTheNativeClock) {
  ASSERT_TRUE(
      h.Load("Timestamp now; Timespan total;"
             "void main() { now = Time::get_Now(); total = Time::get_Total(); }"));
  // The script is already compiled, so just its run lies between the two native readings, and both
  // script values must fall within them. The total is measured from Anchor().stamp, so that stamp
  // is subtracted from both limits.
  const Timestamp before = Now();
  ASSERT_TRUE(h.Run("void main()"));
  const Timestamp after = Now();
  const Timestamp now = *h.Global<Timestamp>("now");
  const Timespan total = *h.Global<Timespan>("total");
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  EXPECT_LE(before - Anchor().stamp, total);
  EXPECT_LE(total, after - Anchor().stamp);
}

TEST_F(TimeApiTest, SpansHaveNoArithmeticAndStampsNoSpanSubtraction) {
  // The registered operators are stamp plus span, which gives a stamp, and stamp minus stamp,
  // which gives a span. Each script here asks for a combination outside those two.
  const char* refused[] = {
      "void main() { Timespan a, b; Timespan c = a + b; }",
      "void main() { Timespan a, b; Timespan c = a - b; }",
      "void main() { Timespan a; Timespan c = a * 2; }",
      "void main() { Timestamp a; Timespan b; Timestamp c = a - b; }",
      "void main() { Timestamp a, b; Timestamp c = a + b; }",
  };
  for (const char* script : refused) EXPECT_FALSE(h.Load(script)) << script;
}

TEST_F(TimeApiTest, GlobalTimesKeepTheirValuesAcrossAReload) {
  const std::string script =
      "Timestamp stamp; Timespan span;"
      "void main() { stamp = stamp + Time::Nanoseconds(7); span = Time::Milliseconds(3); }";
  ASSERT_TRUE(h.Load(script));
  ASSERT_TRUE(h.Run("void main()"));
  // The added variable makes this a changed script, and main is not run again. The 7 must
  // therefore be carried over from the first module; a second run would make it 14.
  ASSERT_TRUE(h.Load(script + " int extra;"));
  EXPECT_EQ(h.Global<Timestamp>("stamp")->time_since_epoch().count(), 7);
  EXPECT_EQ(h.Global<Timespan>("span")->count(), 3000000);
}

// With the engine taking keyword-less get_ accessors as properties, as the declarations are.
TEST_F(TimeApiTest, AccessorsReadAsProperties) {
  // The compiler consults this setting, so it has to be in place before Load.
  h.Engine()->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2);
  ASSERT_TRUE(
      h.Load("int64 count, ns, ms; float seconds; bool ordered;"
             "void main() { Timespan s = Time::Milliseconds(1500); count = s.Count;"
             " ns = s.Nanoseconds; ms = s.Milliseconds; seconds = s.Seconds;"
             " Timestamp a = Time::Now; Timespan t = Time::Total; ordered = Time::Now >= a &&"
             " Time::Total >= t; }"))
      << h.Err();
  ASSERT_TRUE(h.Run("void main()")) << h.exception;
  // 1500 ms are 1,500,000,000 ns, and Count gives the same number as Nanoseconds. 1.5 is exact in
  // a float, so the seconds can be compared without a tolerance.
  EXPECT_EQ(*h.Global<std::int64_t>("count"), 1500000000);
  EXPECT_EQ(*h.Global<std::int64_t>("ns"), 1500000000);
  EXPECT_EQ(*h.Global<std::int64_t>("ms"), 1500);
  EXPECT_EQ(*h.Global<float>("seconds"), 1.5f);
  EXPECT_TRUE(*h.Global<bool>("ordered"));
}

}  // namespace
