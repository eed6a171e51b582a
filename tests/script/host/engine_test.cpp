/*
 * Checks the script host around its engine: the text written for engine messages, the order of
 * initialisation, how endless recursion and C++ exceptions end a script, and what shutdown
 * destroys. Two of the message tests hand the static callback a message built by hand and need no
 * engine. The others run real scripts through the harness or, where the moment of Init or of
 * destruction matters, use a ScriptManager of their own.
 */
#include <gtest/gtest.h>
#include <scriptbuilder.h>

#include <stdexcept>

#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

struct MessageCase {
  asEMsgType type;
  // Null and empty both mean that there is no location; row and col are then left out of the text.
  const char* section;
  int row, col;
  const char* expected;
};

TEST(ScriptEngineMessages, WritesTypeLocationAndText) {
  // With a section the location is written even when row and column are 0. The type 3 lies past
  // the last of the engine's message types, 2, and leaves the word empty but its space in place.
  const MessageCase cases[] = {
      {asMSGTYPE_ERROR, "game/robot.as", 12, 5,
       "Angelscript error (game/robot.as:12:5);\n>  boom\n"},
      {asMSGTYPE_WARNING, "a.as", 0, 0, "Angelscript warning (a.as:0:0);\n>  boom\n"},
      {asMSGTYPE_INFORMATION, "a.as", 1, 2, "Angelscript info (a.as:1:2);\n>  boom\n"},
      {asMSGTYPE_ERROR, nullptr, 3, 4, "Angelscript error;\n>  boom\n"},
      {asMSGTYPE_ERROR, "", 3, 4, "Angelscript error;\n>  boom\n"},
      {static_cast<asEMsgType>(3), "", 0, 0, "Angelscript ;\n>  boom\n"},
  };
  for (const MessageCase& c : cases) {
    // A new capture for each case, so that Err() holds one message only.
    OutputCapture capture;
    const asSMessageInfo info{c.section, c.row, c.col, c.type, "boom"};
    ScriptManager::MessageCallback(&info, nullptr);
    EXPECT_EQ(capture.Err(), c.expected);
    EXPECT_EQ(capture.Out(), "");
  }
}

TEST(ScriptEngineMessages, CompilerErrorsNameTheSection) {
  ScriptHarness h;
  EXPECT_FALSE(h.Load("void main() {\n  undefined();\n}\n", "Game/Robot.as"));
  // The call stands on the second line after two spaces, hence 2:3.
  EXPECT_NE(h.Err().find("Angelscript error (Game/Robot.as:2:3);\n>  No matching symbol"),
            std::string::npos)
      << h.Err();
}

// A message may quote the source; a megabyte of it must not reach standard error whole.
TEST(ScriptEngineMessages, AHugeMessageIsCut) {
  OutputCapture capture;
  const std::string text(1 << 20, 'x');
  const asSMessageInfo info{"Game/Huge.as", 2, 3, asMSGTYPE_ERROR, text.c_str()};
  ScriptManager::MessageCallback(&info, nullptr);
  const std::string err = capture.Err();
  EXPECT_EQ(err.rfind("Angelscript error (Game/Huge.as:2:3);\n>  xxx", 0), 0u);
  EXPECT_NE(err.find("more bytes)\n"), std::string::npos);
  // The text alone is 1048576 bytes. The 64 leaves some room above the limit for what is written
  // around the part that is kept.
  EXPECT_LT(err.size(), FaultLog::kMaxMessageBytes + 64) << err.size();
}

TEST(ScriptEngineInit, EngineIsSetOnlyAfterEveryExtensionRan) {
  OutputCapture capture;
  ScriptManager scripts;
  std::vector<std::pair<asIScriptEngine*, asIScriptEngine*>>
      seen;  // (argument, GetEngine) per registration
  // An extension has to work with the engine it is given: GetEngine() still returns null while
  // extensions run, which the second half of each pair records.
  scripts.AddExtension("A", [&](asIScriptEngine* e) { seen.emplace_back(e, scripts.GetEngine()); });
  scripts.AddExtension("B", [&](asIScriptEngine* e) { seen.emplace_back(e, scripts.GetEngine()); });
  EXPECT_EQ(scripts.GetEngine(), nullptr);
  scripts.Init();

  ASSERT_NE(scripts.GetEngine(), nullptr);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& pair : seen) {
    EXPECT_EQ(pair.first, scripts.GetEngine());
    EXPECT_EQ(pair.second, nullptr);
  }
  // The engine leads back to its manager through the user data stored under this number, so a
  // lookup must use the same one.
  EXPECT_EQ(scripts.GetEngine()->GetUserData(17735), &scripts);
}

TEST(ScriptEngineInit, RecursionWithoutEndRaisesStackOverflow) {
  ScriptHarness h;
  // The recursion ends at the call-stack bound; a budget on a loaded machine must not
  // stop it first.
  h.scripts.Budget().SetClock([] { return TimeBudget::Clock::time_point{}; });
  ASSERT_TRUE(
      h.Load("int depth;\n"
             "void f() { depth++; f(); }\n"
             "void main() { f(); }\n"));
  EXPECT_FALSE(h.Run("void main()"));
  EXPECT_EQ(h.exception, "Stack overflow");
  // Globals keep their values after the exception, so depth tells how many calls were nested
  // before the stack gave out.
  EXPECT_GT(*h.Global<int>("depth"), 1000);
}

TEST(ScriptEngineInit, NativeExceptionBecomesScriptExceptionWithItsMessage) {
  ScriptHarness h;
  // Added before the load, because the script calls Fail() and would not compile without it.
  h.scripts.AddExtension("Thrower", [](asIScriptEngine* e) {
    e->RegisterGlobalFunction(
        "void Fail()",
        asFUNCTIONPR([] { throw std::runtime_error("Failed to load x.png"); }, (), void),
        asCALL_CDECL);
  });
  ASSERT_TRUE(h.Load("int after;\nvoid main() { Fail(); after = 1; }\n"));
  EXPECT_FALSE(h.Run("void main()"));
  EXPECT_EQ(h.exception, "Failed to load x.png");
  // The assignment after Fail() must not run: the exception ends the script at the call.
  EXPECT_EQ(*h.Global<int>("after"), 0);
}

// The host shuts the engine down when it goes: objects still alive, bound to hooks or
// held by globals, are destroyed then, with their script destructors run.
TEST(ScriptEngineShutdown, DestroysRemainingScriptObjects) {
  OutputCapture capture;
  {
    // The inner scope ends the manager's life while the capture is still there to record what the
    // destructors print.
    ScriptManager scripts;
    AddStandardExtensions(scripts);
    scripts.Hooks().Declare("OnLevelEnd", "void f()");
    scripts.Init();
    CScriptBuilder builder;
    builder.StartNewModule(scripts.GetEngine(), "shutdown.as");
    // Bound is kept alive by its hook binding alone. Held refers to itself, so its count cannot
    // reach zero by releasing the global, and destroying it takes the engine's garbage collector.
    const char* text =
        "class Bound { Bound() { Hooks::Add('OnLevelEnd', 'End'); } void End() {}\n"
        "  ~Bound() { println('bound gone'); } }\n"
        "class Held { Held@ self; ~Held() { println('held gone'); } }\n"
        "Held@ held;\n"
        "void main() { Bound(); @held = Held(); @held.self = held; }\n";
    builder.AddSectionFromMemory("shutdown.as", text);
    ASSERT_GE(builder.BuildModule(), 0);
    asIScriptContext* context = scripts.GetEngine()->CreateContext();
    context->Prepare(scripts.GetEngine()->GetModule("shutdown.as")->GetFunctionByName("main"));
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
    context->Release();
    // Drops all output so far, so both lines looked for below must come from the shutdown.
    capture.Clear();
  }
  const std::string out = capture.Out();
  // Each line is searched for by itself, as the order of destruction is not part of the check.
  EXPECT_NE(out.find("bound gone\n"), std::string::npos) << out;
  EXPECT_NE(out.find("held gone\n"), std::string::npos) << out;
}

}  // namespace
