/*
 * Checks how ScriptManager::Init runs the queued extensions: their order, the progress lines it
 * prints, and what happens when one throws. A std::runtime_error is reported and the remaining
 * extensions still run, while other exceptions leave Init and no engine is set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "script/types/ScriptString.h"
#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// The engine keeps the address rather than a copy, so this needs static storage.
const int kRegistered = 7;

TEST(ScriptExtensions, RunInOrderWithDuplicatesAndHooksLast) {
  OutputCapture capture;
  ScriptManager scripts;
  std::vector<std::string> ran;
  scripts.AddExtension("String", &RegisterString);
  scripts.AddExtension("Same", [&](asIScriptEngine*) { ran.push_back("first"); });
  // A repeated name neither replaces nor skips the earlier extension; both run, in the order they
  // were added.
  scripts.AddExtension("Same", [&](asIScriptEngine*) { ran.push_back("second"); });
  scripts.AddExtension("Other", [&](asIScriptEngine*) { ran.push_back("third"); });
  scripts.Init();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(
      capture.Out(),
      "Registering String...\nRegistering Same...\nRegistering Same...\nRegistering Other...\n"
      "Registering ScriptHooks...\n");
  EXPECT_EQ(capture.Err(), "");
}

TEST(ScriptExtensions, RuntimeErrorIsReportedAndTheRestStillRuns) {
  ScriptHarness h;
  h.scripts.AddExtension("Half", [](asIScriptEngine* e) {
    // The cast is needed because the engine takes a void pointer; the const in the declaration
    // keeps scripts from writing to it.
    e->RegisterGlobalProperty("const int registered", const_cast<int*>(&kRegistered));
    throw std::runtime_error("x");
  });
  // range_error derives from runtime_error, so it is caught as well. Its empty message is reported
  // as "Unknown exception".
  h.scripts.AddExtension("Empty", [](asIScriptEngine*) { throw std::range_error(""); });
  bool lastRan = false;
  h.scripts.AddExtension("Last", [&](asIScriptEngine*) { lastRan = true; });
  h.Init();

  EXPECT_TRUE(lastRan);
  const std::string out = h.Out();
  EXPECT_NE(out.find("Registering Half...\nFailed to register Half\nRegistering Empty...\n"
                     "Failed to register Empty\nRegistering Last...\nRegistering ScriptHooks...\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(h.Err(), "x\nUnknown exception\n");
  // What the failing registration did before it threw stays registered.
  ASSERT_TRUE(h.Load("int copy = registered;"));
  EXPECT_EQ(*h.Global<int>("copy"), 7);
}

struct Escaping {
  const char* what;
  std::function<void(asIScriptEngine*)> registration;
};

TEST(ScriptExtensions, OtherExceptionsLeaveInit) {
  // logic_error does not derive from runtime_error, and calling an empty std::function throws
  // bad_function_call, which does not either.
  const Escaping cases[] = {
      {"logic_error", [](asIScriptEngine*) { throw std::logic_error("not a runtime error"); }},
      {"bad_function_call", {}},
  };
  for (const Escaping& c : cases) {
    OutputCapture capture;
    ScriptManager scripts;
    bool laterRan = false;
    scripts.AddExtension("Escaping", c.registration);
    scripts.AddExtension("Later", [&](asIScriptEngine*) { laterRan = true; });
    EXPECT_ANY_THROW(scripts.Init()) << c.what;
    EXPECT_FALSE(laterRan) << c.what;
    EXPECT_EQ(scripts.GetEngine(), nullptr) << c.what;
    // The progress line is printed before the extension is called, and neither a failure line nor
    // the hooks' registration follows.
    EXPECT_EQ(capture.Out(), "Registering Escaping...\n") << c.what;
  }
}

}  // namespace
