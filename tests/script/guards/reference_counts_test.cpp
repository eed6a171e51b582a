// States of a million objects and more of one class: the library's counter held one
// reference per instance and stopped the program at a million. Each shape is made,
// reloaded with its objects kept and quit with every object alive.

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include "script/guards/ReferenceCounts.h"
#include "script/reload/Preservers.h"
#include "support/ScriptHarness.h"

namespace {

// The script makes `count` objects of one class on its first load; "check" writes how
// many it reaches and whether each kept its value and links.
const struct {
  const char* name;
  int count;
  const char* script;
} kStates[] = {
    // A list: on reload the old objects go before the old module is discarded.
    {"list of a million", 1000000,
     "class Node { Node@ next; int value; } Node@ head;\n"
     "void OnLoad() { for (int i = 0; i < kCount; i++) { Node n; n.value = i; @n.next = head; "
     "@head = n; } }\n"
     "void check() { int seen = 0; bool kept = true;\n"
     "  for (Node@ n = head; n !is null; @n = n.next) { if (n.value != kCount - 1 - seen) "
     "kept = false; seen++; }\n"
     "  result = seen + (kept ? ' kept' : ' changed'); }\n"},
    // Every node holds the first one too: that object's own count passes a million.
    {"list whose every node holds its first", 1200000,
     "class Node { Node@ next; Node@ first; } Node@ head;\n"
     "void OnLoad() { Node first; @head = first; @first.first = first; Node@ last = first;\n"
     "  for (int i = 1; i < kCount; i++) { Node n; @n.first = first; @last.next = n; @last = "
     "n; } }\n"
     "void check() { int seen = 0; bool kept = true;\n"
     "  for (Node@ n = head; n !is null; @n = n.next) { if (n.first !is head) kept = false; "
     "seen++; }\n"
     "  result = seen + (kept ? ' kept' : ' changed'); }\n"},
    // A ring through arrays: only the collector frees it, and the arrays' own type
    // counts a reference per array.
    {"ring through arrays", 1000001,
     "class Vertex { array<Vertex@> edges; int value; } Vertex@ entry;\n"
     "void OnLoad() { Vertex@ last = Vertex(); @entry = last;\n"
     "  for (int i = 1; i < kCount; i++) { Vertex v; v.value = i; last.edges.insertLast(v); "
     "@last = v; }\n"
     "  last.edges.insertLast(entry); }\n"
     "void check() { int seen = 0; bool kept = true; Vertex@ v = entry;\n"
     "  do { if (v.value != seen || v.edges.length() != 1) kept = false; seen++; @v = "
     "v.edges[0]; } while (v !is entry && seen <= kCount);\n"
     "  result = seen + (kept ? ' kept' : ' changed'); }\n"},
};

std::string Text(int count, const char* script, const std::string& added = "") {
  return "const int kCount = " + std::to_string(count) + ";\nstring result;\n" + script + added;
}

TEST(ReferenceCounts, TheLibraryCountsThroughTheGuard) { EXPECT_TRUE(ReferenceCountsUnbounded()); }

class ReferenceCountsOfALargeState : public ::testing::TestWithParam<int> {};

TEST_P(ReferenceCountsOfALargeState, ReloadsKeepingItsObjectsAndQuits) {
  const auto& state = kStates[GetParam()];
  SCOPED_TRACE(state.name);
  auto h = std::make_unique<ScriptHarness>();
  // Making a million objects takes a while in the sanitizer build.
  h->scripts.Budget().SetBudget(std::chrono::minutes(10));
  h->scripts.Tracker().AddPreservedType("array", [] { return new CArrayType; });
  h->scripts.Tracker().AddPreservedType("string", [] { return new CSimpleType<std::string>; });
  ASSERT_TRUE(h->Load(Text(state.count, state.script))) << h->Err();
  // An edit that adds a function: the module is replaced, the objects are kept.
  ASSERT_TRUE(h->Load(Text(state.count, state.script, "int Added() { return 1; }\n"))) << h->Err();
  ASSERT_TRUE(h->Run("void check()")) << h->exception;
  EXPECT_EQ(*h->Global<std::string>("result"), std::to_string(state.count) + " kept");
  // A build that fails discards its scratch module and leaves the state as it was.
  EXPECT_FALSE(h->Load(Text(state.count, state.script, "int Broken( {\n")));
  ASSERT_TRUE(h->Run("void check()")) << h->exception;
  EXPECT_EQ(*h->Global<std::string>("result"), std::to_string(state.count) + " kept");
  // Quitting with every object alive.
  h.reset();
}

INSTANTIATE_TEST_SUITE_P(Shapes, ReferenceCountsOfALargeState,
                         ::testing::Range(0, static_cast<int>(std::size(kStates))));

}  // namespace
