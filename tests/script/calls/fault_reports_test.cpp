// What a script author sees on standard error for the faults that used to be silent:
// exceptions in calls the host makes, with the file as spelled on disk, a binding that
// a reload dropped, and a value that a reload could not carry over.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "support/ScriptHarness.h"

namespace {

// Overlapping matches count too, because the search resumes one character after the last hit. No
// match gives 0.
std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

constexpr const char* kHud =
    "class Hud {\n"
    "  array<int> cells;\n"
    "  void Bind() { Hooks::Add('Tick', 'OnTick'); }\n"
    "  void OnTick(const Timespan&in) {\n"
    "    Cell(3);\n"
    "  }\n"
    "  void Cell(int i) { cells[i] = 1; }\n"
    "}\n"
    "Hud hud;\n"
    "void OnLoad() { hud.Bind(); }\n";

TEST(FaultReports, HookExceptionNamesTheFileAsOnDiskOncePerBuild) {
  ScriptHarness h(ScriptHarness::Api::Game);
  ASSERT_TRUE(h.Load(kHud, "Game/Hud.as")) << h.Err();
  // Five frames raise the same fault at the same place, which the count of 1 below turns into a
  // check that repeats stay quiet.
  for (int frame = 0; frame < 5; ++frame) h.scripts.Hooks().CallByName("Tick", Timespan(15000000));
  const std::string err = h.Err();
  // `rfind` with position 0 can match only at the start, so nothing may be printed before this
  // report. The column after `7:` is left open.
  EXPECT_EQ(err.rfind("Script exception (Game/Hud.as:7:", 0), 0u) << err;
  EXPECT_NE(err.find("): Index out of bounds\n"
                     "  in void Hud::Cell(int)\n"
                     "  called from void Hud::OnTick(const Timespan&in) (Game/Hud.as:5:"),
            std::string::npos)
      << err;
  EXPECT_EQ(Count(err, "Script exception"), 1u) << err;

  // A new build of the file: the same fault is news again.
  h.ClearOutput();
  // The text is identical to the first load, so it is the build itself, not a changed source, that
  // lets the fault be reported again.
  ASSERT_TRUE(h.Load(kHud, "Game/Hud.as")) << h.Err();
  h.scripts.Hooks().CallByName("Tick", Timespan(15000000));
  EXPECT_EQ(Count(h.Err(), "Script exception (Game/Hud.as:7:"), 1u) << h.Err();
}

TEST(FaultReports, ACompileErrorNamesTheFileAsOnDisk) {
  ScriptHarness h;
  EXPECT_FALSE(h.Load("void f() { int x = ; }\n", "Game/State.as"));
  EXPECT_NE(h.Err().find("Angelscript error (Game/State.as:1:"), std::string::npos) << h.Err();
  // An assertion, since the next line reads element 0 and must not run on an empty list.
  ASSERT_EQ(h.scripts.Faults().Faults().empty(), false);
  EXPECT_EQ(h.scripts.Faults().Faults()[0].file, "Game/State.as");
  // Fixed, the file's errors go.
  ASSERT_TRUE(h.Load("void f() { int x = 1; }\n", "Game/State.as")) << h.Err();
  EXPECT_TRUE(h.scripts.Faults().Faults().empty());
}

TEST(FaultReports, AReloadThatDropsABindingSaysWhich) {
  ScriptHarness h(ScriptHarness::Api::Game);
  const std::string bound =
      "class Clock {\n"
      "  void Bind() { Hooks::Add('Tick', 'OnTick'); }\n"
      "  void OnTick(const Timespan&in) { println('tick'); }\n"
      "}\n"
      "Clock@ clock;\n"
      "void OnLoad() { @clock = Clock(); clock.Bind(); }\n";
  ASSERT_TRUE(h.Load(bound, "Game/Clock.as")) << h.Err();
  h.ClearOutput();
  // Its method now takes another parameter: the binding cannot follow it.
  std::string changed = bound;
  // The 20 characters replaced are exactly `const Timespan&in) {`, whose first occurrence is the
  // parameter of `OnTick`. The name stays, so the signature alone breaks the binding.
  changed.replace(changed.find("const Timespan&in) {"), 20, "int) {");
  ASSERT_TRUE(h.Load(changed, "Game/Clock.as")) << h.Err();
  EXPECT_NE(h.Err().find("Game/Clock.as: the binding of hook 'Tick' to 'void "
                         "Clock::OnTick(const Timespan&in)' is dropped: class 'Clock' has no "
                         "method 'void OnTick(const Timespan&in)' any more"),
            std::string::npos)
      << h.Err();
  h.ClearOutput();
  // Both versions of `OnTick` print, so empty output shows that neither the old method nor the new
  // one is still called.
  h.scripts.Hooks().CallByName("Tick", Timespan(15000000));
  EXPECT_EQ(h.Out(), "");
}

// A value type registered without a preserver, and not plain data.
struct Opaque {
  // The string member gives the type a non-trivial constructor and destructor, so its bytes cannot
  // simply be copied.
  std::string text;
};

TEST(FaultReports, AValueThatCannotBeCarriedOverNamesItsMemberAndFile) {
  using namespace AngelScript;
  ScriptHarness h(ScriptHarness::Api::Game);
  // The extension is added before the first load, because the script text names the type.
  h.scripts.AddExtension("Opaque", [](asIScriptEngine* e) {
    e->RegisterObjectType("Opaque", sizeof(Opaque), asOBJ_VALUE | asGetTypeTraits<Opaque>());
    // Placement new builds the object in memory the engine has already set aside; nothing is
    // allocated for the object itself here.
    e->RegisterObjectBehaviour("Opaque", asBEHAVE_CONSTRUCT, "void f()",
                               asFUNCTIONPR([](void* at) { new (at) Opaque(); }, (void*), void),
                               asCALL_CDECL_OBJLAST);
    // The destructor is called by hand for the same reason: the memory stays the engine's to
    // release.
    e->RegisterObjectBehaviour("Opaque", asBEHAVE_DESTRUCT, "void f()",
                               asFUNCTIONPR([](Opaque* at) { at->~Opaque(); }, (Opaque*), void),
                               asCALL_CDECL_OBJLAST);
  });
  const std::string text =
      "class Player { int score; Opaque beep; }\n"
      "Player player;\n";
  ASSERT_TRUE(h.Load(text, "Game/Player.as")) << h.Err();
  h.ClearOutput();
  // The added comment changes the text but not the classes, so `beep` is lost for want of a way to
  // copy it, not because its declaration changed. The report concerns a member rather than a place
  // in the text, hence position 0:0.
  ASSERT_TRUE(h.Load(text + "// saved again\n", "Game/Player.as")) << h.Err();
  EXPECT_NE(h.Err().find("Angelscript error (Game/Player.as:0:0);\n"
                         ">  Cannot restore type 'Opaque' of member 'Player::beep': it starts "
                         "afresh\n"),
            std::string::npos)
      << h.Err();
}

}  // namespace
