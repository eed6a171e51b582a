#pragma once
// Which of the old module's objects die with it, and the freeing of them in one pass.
// The collector frees a chain of garbage (a list, a tree's spine) one link per pass:
// before the old module goes, the objects that nothing but its own state reaches let
// go of their handles (ChainBreaker), so that they are freed together.

#include <angelscript.h>

#include <cstddef>

#include "script/reload/SavedGraph.h"
#include "script/reload/StateSnapshot.h"

namespace reload_state {

class GarbageWalk {
 public:
  // `savedGraph` must outlive the walk.
  GarbageWalk(AngelScript::asIScriptEngine* scriptEngine, SavedGraph& savedGraph);
  GarbageWalk(const GarbageWalk&) = delete;
  GarbageWalk& operator=(const GarbageWalk&) = delete;

  // Releases the handles held by the old module's objects that nothing but its own state
  // reaches. Objects of classes with a destructor, and all they reach, are left as they
  // are.
  void BreakChains(StateSnapshot::Holders holders);
  // After the old module went: frees the old state that died, skipped where the state
  // held nothing the collector keeps track of.
  void FreeOldState();

 private:
  static bool HoldsNode(const Value& value);
  template <typename Visit>
  void ForEachReference(const Value& value, Visit&& visit);
  template <typename Visit>
  void ForEachReference(const Node& node, Visit&& visit);
  // When this many of the state's objects have holders beyond it, garbage that only the
  // collector holds may be what holds them.
  static constexpr std::size_t kHeldByGarbage = 1024;
  // Broken objects that the collector's search holds, worth starting it anew for.
  static constexpr std::size_t kManyHeldByTheSearch = 1 << 16;
  // Frees what only the collector holds, unless a destructor of the old module's classes
  // could run; whether anything was freed.
  bool FreeUnreachedGarbage();
  // Steps ahead of following a node's references: its values, then what they name.
  static void AskForValues(const Node& node);
  static void AskForTargets(const Node& node);

  AngelScript::asIScriptEngine* engine;
  SavedGraph& graph;
  // Objects of collectable types whose chains were broken: the collector frees them.
  std::size_t brokenCollectable = 0;
};

}  // namespace reload_state
