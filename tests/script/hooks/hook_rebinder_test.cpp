#include <gtest/gtest.h>
#include <scriptarray.h>

#include <string>
#include <vector>

#include "support/ScriptHarness.h"

using namespace AngelScript;

namespace {

// Objects 0-19 bound to "OnLevelEnd" in order; 20-39 unbound, of the same class, so
// that they can stand for the copies a reload makes.
const char* const kObjects =
    "class A { int id; A(int i) { id = i; }\n"
    "  void M() { println('' + id); }\n"
    "  void Bind() { Hooks::Add('OnLevelEnd', 'M'); }\n"
    "  void Unbind() { Hooks::Remove('OnLevelEnd', 'M'); } }\n"
    "array<A@> objects;\n"
    "void OnLoad() { for (int i = 0; i < 40; i++) objects.insertLast(A(i));\n"
    "  for (int i = 0; i < 20; i++) objects[i].Bind(); }\n"
    "void Bind(int i) { objects[i].Bind(); }\n"
    "void Unbind(int i) { objects[i].Unbind(); }\n";

struct MidReloadChange {
  const char* what;
  const char* function;  // of kObjects, run between the two moves
  int object;
  int movedOld;  // the object whose binding moves after the change
  int movedCopy;
  std::vector<int> called;  // by the hook afterwards, in order
};

// A reload that moves many objects' bindings finds each object's first binding through
// positions it keeps; a binding added or removed during the reload (by script code a
// released object runs) must make it look again, or the wrong binding moves or the
// object's is missed.
TEST(HookRebinder, ABindingAddedOrRemovedDuringAReloadLeavesTheMovesRight) {
  std::vector<int> removed = {20, 1, 2, 3, 4, 6, 7, 8, 9, 30};
  for (int i = 11; i < 20; ++i) removed.push_back(i);
  std::vector<int> added = {20};
  for (int i = 1; i < 20; ++i) added.push_back(i);
  added.push_back(21);
  const MidReloadChange cases[] = {
      {"removed", "void Unbind(int)", 5, 10, 30, removed},
      {"added", "void Bind(int)", 39, 39, 21, added},
  };
  for (const MidReloadChange& c : cases) {
    ScriptHarness h;
    h.scripts.Hooks().Declare("OnLevelEnd", "void f()");
    ASSERT_TRUE(h.Load(kObjects)) << h.Err();
    auto* objects = h.Global<CScriptArray>("objects");
    ASSERT_NE(objects, nullptr);
    const auto object = [objects](int i) {
      return *static_cast<asIScriptObject**>(objects->At(i));
    };

    ReloadTracker::BindingMover& rebinder = h.scripts.Hooks().Rebinder();
    const std::string file = "test.as";
    rebinder.SetReloadingFile(&file);
    rebinder.MoveFirstBindings(object(0), object(20));
    ASSERT_TRUE(h.Run(c.function,
                      [&c](asIScriptContext* context) {
                        context->SetArgDWord(0, static_cast<asDWORD>(c.object));
                      }))
        << c.what << ": " << h.exception;
    rebinder.MoveFirstBindings(object(c.movedOld), object(c.movedCopy));
    rebinder.SetReloadingFile(nullptr);

    h.ClearOutput();
    h.scripts.Hooks().CallByName("OnLevelEnd");
    std::string expected;
    for (int id : c.called) expected += std::to_string(id) + "\n";
    EXPECT_EQ(h.Out(), expected) << c.what;
  }
}

}  // namespace
