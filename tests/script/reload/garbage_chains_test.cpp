// What a reload does with the old objects it replaced: chains that only the old state
// reached are freed at once, in every shape; what a destructor or an outside holder
// can still see of them stays as it was.

#include <gtest/gtest.h>

#include <string>

#include "script/reload/reload_fixture.h"
#include "support/StatementClock.h"

using namespace AngelScript;

namespace {

class GarbageChainsTest : public ReloadTest {
 protected:
  // The longest chains take a while to make in the sanitizer build; every script here
  // ends by itself, so the budget counts statements and a loaded machine cannot stop one.
  GarbageChainsTest() { CountStatements(h.scripts.Budget()); }

  // The objects of script classes that the collector knows.
  int ScriptObjects() {
    int count = 0;
    asITypeInfo* type = nullptr;
    for (asUINT i = 0; h.Engine()->GetObjectInGC(i, nullptr, nullptr, &type) >= 0; ++i)
      if (type->GetFlags() & asOBJ_SCRIPT_OBJECT) ++count;
    return count;
  }
};

const struct {
  const char* name;
  const char* script;
} kShapes[] = {
    {"list",
     "class Node { Node@ next; int value; } Node@ head;\n"
     "void OnLoad() { for (int i = 0; i < 3000; i++) { Node n; n.value = i; @n.next = head; "
     "@head = n; } }\n"},
    {"tree",
     "class Tree { Tree@ left; Tree@ right; }\n"
     "Tree@ Build(int depth) { if (depth == 0) return null; Tree t;\n"
     "  @t.left = Build(depth - 1); @t.right = Build(depth - 1); return t; }\n"
     "Tree@ root; void OnLoad() { @root = Build(11); }\n"},
    {"ring through arrays",
     "class Vertex { array<Vertex@> edges; } Vertex@ entry;\n"
     "void OnLoad() { array<Vertex@> all(2000); for (uint i = 0; i < all.length(); i++) "
     "@all[i] = Vertex();\n"
     "  for (uint i = 0; i < all.length(); i++) all[i].edges.insertLast(all[(i + 1) % "
     "all.length()]);\n"
     "  @entry = all[0]; }\n"},
};

TEST_F(GarbageChainsTest, TheReloadsOwnPassFreesEveryOldObject) {
  for (const auto& shape : kShapes) {
    ASSERT_TRUE(Load(shape.script, "shape.as")) << shape.name << h.Err();
    h.Engine()->GarbageCollect(asGC_FULL_CYCLE);
    const int live = ScriptObjects();
    ASSERT_GE(live, 2000) << shape.name;
    ASSERT_TRUE(Load(shape.script, "shape.as")) << shape.name << h.Err();
    // Nothing more than the reload's own pass, which frees only what the collector alone
    // holds: a chain would lose one link.
    EXPECT_EQ(ScriptObjects(), live) << shape.name;
    h.scripts.Unload("shape.as");
  }
}

// The collector's search for cycles holds a reference to each object it has looked at
// until its round ends: objects a search left halfway through (the steps taken as OnLoad
// made them, or later ones) still die with the reload, and so does what a dead local
// array of OnLoad's held, before the copies are made.
TEST_F(GarbageChainsTest, OldObjectsDieWhateverTheCollectorWasDoing) {
  const struct {
    const char* name;
    const char* script;
    unsigned searchSteps;  // taken before the reload
  } kCases[] = {
      {"list, halfway through a search",
       "class Node { Node@ next; int value; } Node@ head;\n"
       "void OnLoad() { for (int i = 0; i < 80000; i++) { Node n; n.value = i; @n.next = head; "
       "@head = n; } }\n",
       70000},
      {"list, right after its load",
       "class Node { Node@ next; int value; } Node@ head;\n"
       "void OnLoad() { for (int i = 0; i < 20000; i++) { Node n; n.value = i; @n.next = head; "
       "@head = n; } }\n",
       0},
      {"graph made through a local array, right after its load",
       "class Vertex { array<Vertex@> edges; } Vertex@ entry;\n"
       "void OnLoad() { array<Vertex@> all(20000); for (uint i = 0; i < all.length(); i++) "
       "@all[i] = Vertex();\n"
       "  for (uint i = 0; i < all.length(); i++) { all[i].edges.insertLast(all[(i + 1) % "
       "all.length()]); all[i].edges.insertLast(all[(i * 7) % all.length()]); }\n"
       "  @entry = all[0]; }\n",
       0},
  };
  for (const auto& c : kCases) {
    // A script of its own each: the earlier ones' objects stay as they are.
    const std::string name = std::string(c.name) + ".as";
    const int before = ScriptObjects();
    ASSERT_TRUE(Load(c.script, name)) << c.name << h.Err();
    if (c.searchSteps > 0) {
      // A round that finds nothing puts every object where the search looks, then the
      // next round goes part of the way: it holds what it has looked at.
      h.Engine()->GarbageCollect(asGC_FULL_CYCLE | asGC_DETECT_GARBAGE);
      h.Engine()->GarbageCollect(asGC_ONE_STEP | asGC_DETECT_GARBAGE, c.searchSteps);
    }
    const int live = ScriptObjects();
    ASSERT_GE(live - before, 20000) << c.name;
    ASSERT_TRUE(Load(c.script, name)) << c.name << h.Err();
    EXPECT_EQ(ScriptObjects(), live) << c.name;
  }
}

TEST_F(GarbageChainsTest, DestructorsOfOldObjectsSeeTheirMembers) {
  const std::string text =
      "class Node { Node@ next; int value;\n"
      "  ~Node() { if (value > 0 && next is null) println('cut at ' + value); } }\n"
      "Node@ head; void OnLoad() { for (int i = 0; i < 50; i++) { Node n; n.value = i;\n"
      "  @n.next = head; @head = n; } }\n";
  ASSERT_TRUE(Load(text)) << h.Err();
  ASSERT_TRUE(Load(text)) << h.Err();
  h.Engine()->GarbageCollect(asGC_FULL_CYCLE);
  EXPECT_EQ(h.Out().find("cut"), std::string::npos) << h.Out();
}

// A level's entity keeps its object when a reload takes its class away, to hand it to
// the reload that brings the class back: meanwhile all it reached is still there.
TEST_F(GarbageChainsTest, AnObjectKeptByItsHolderKeepsWhatItReaches) {
  ASSERT_TRUE(
      Load("class Node { Node@ next; int value; } Node@ head;\n"
           "void OnLoad() { for (int i = 0; i < 10; i++) { Node n; n.value = i;\n"
           "  @n.next = head; @head = n; } }\n"))
      << h.Err();
  asIScriptObject* held = h.GlobalObject("head", "test.as");
  held->AddRef();  // as an entity holds its object
  h.scripts.Tracker().TrackObject(
      held, [](asIScriptObject*) {}, ReloadTracker::Holder::kKeepsIt);
  ASSERT_TRUE(Load("int gone;")) << h.Err();
  h.Engine()->GarbageCollect(asGC_FULL_CYCLE);
  int length = 0;
  for (asIScriptObject* node = held; node;
       node = *static_cast<asIScriptObject**>(node->GetAddressOfProperty(0)))
    ++length;
  EXPECT_EQ(length, 10);
  h.scripts.Tracker().UntrackObject(held);
  held->Release();
}

}  // namespace
