#include "script/reload/GarbageWalk.h"

#include <scriptarray.h>

#include <vector>

#include "script/reload/ChainBreaker.h"

using namespace AngelScript;

namespace reload_state {

namespace {

constexpr std::size_t kAhead = 8;

// Other modules and native code can name, and so hold, only objects of a class that
// derives from or implements a shared type (a level's entities among them).
bool OthersCanHold(asITypeInfo* type) {
  for (asITypeInfo* t = type; t; t = t->GetBaseType()) {
    if (t->GetFlags() & asOBJ_SHARED) return true;
    for (asUINT i = 0; i < t->GetInterfaceCount(); ++i)
      if (t->GetInterface(i)->GetFlags() & asOBJ_SHARED) return true;
  }
  return false;
}

// The references to the object beyond the collector's own; -1 where they cannot be read.
int References(void* object, asITypeInfo* type, bool script) {
  int count = -1;
  if (script) {
    count = static_cast<asIScriptObject*>(object)->AddRef() - 1;
    static_cast<asIScriptObject*>(object)->Release();
  } else if (type->GetFlags() & asOBJ_TEMPLATE) {
    count = static_cast<CScriptArray*>(object)->GetRefCount();
  }
  if (count < 0) return -1;
  return (type->GetFlags() & asOBJ_GC) ? count - 1 : count;
}

}  // namespace

GarbageWalk::GarbageWalk(asIScriptEngine* scriptEngine, SavedGraph& savedGraph)
    : engine(scriptEngine), graph(savedGraph) {}

// A saved value that holds a reference to its node (a handle, an object held by value, a
// registered object kept as it is); function handles hold theirs through the function.
bool GarbageWalk::HoldsNode(const Value& value) {
  return (value.kind == Value::Kind::kHandle || value.kind == Value::Kind::kObject ||
          value.kind == Value::Kind::kUnrestorable) &&
         value.node;
}

template <typename Visit>
void GarbageWalk::ForEachReference(const Value& value, Visit&& visit) {
  if (HoldsNode(value)) visit(*value.node);
  if (value.kind != Value::Kind::kPreserved || !value.preserved) return;
  // Elements of containers inside containers: a list rather than recursion.
  std::vector<const PreservedData*> pending{value.preserved};
  while (!pending.empty()) {
    const PreservedData* data = pending.back();
    pending.pop_back();
    for (std::uint32_t i = 0; i < data->count; ++i) {
      const Value& element = data->elements[i];
      if (HoldsNode(element)) visit(*element.node);
      if (element.kind == Value::Kind::kPreserved && element.preserved)
        pending.push_back(element.preserved);
    }
  }
}

template <typename Visit>
void GarbageWalk::ForEachReference(const Node& node, Visit&& visit) {
  for (std::uint32_t i = 0, count = MemberCount(node); i < count; ++i)
    ForEachReference(node.members[i], visit);
  if (const PreservedData* data = PreservedDataOf(node))
    for (std::uint32_t i = 0; i < data->count; ++i) ForEachReference(data->elements[i], visit);
}

void GarbageWalk::AskForValues(const Node& node) {
  if (const PreservedData* data = PreservedDataOf(node))
    __builtin_prefetch(data->elements);
  else if (MemberCount(node))
    __builtin_prefetch(node.members);
}

void GarbageWalk::AskForTargets(const Node& node) {
  for (std::uint32_t i = 0, count = MemberCount(node); i < count; ++i)
    if (HoldsNode(node.members[i])) __builtin_prefetch(node.members[i].node);
  if (const PreservedData* data = PreservedDataOf(node))
    for (std::uint32_t i = 0; i < data->count && i < 8; ++i)
      if (HoldsNode(data->elements[i])) __builtin_prefetch(data->elements[i].node);
}

void GarbageWalk::BreakChains(StateSnapshot::Holders holders) {
  // A function that runs may hold any of them in its variables.
  if (holders == StateSnapshot::Holders::kCounted && asGetActiveContext()) return;
  ChainBreaker breaker(engine);

  // Whatever something else may hold lives on as it is, with all it reaches: objects
  // of other modules or of registered types, objects that native holders follow (the
  // extras), objects whose class others can name, objects a destructor will look at,
  // objects behind function handles, and those with more references than the state
  // accounts for. Between its steps the collector holds one reference to each object
  // it is looking at, which cannot be told from another holder's: one more than the
  // state's is taken as the collector's.
  std::vector<Node*> roots(graph.extras.begin(), graph.extras.end());
  std::vector<Node*> heldByCount;  // roots only for their references
  asITypeInfo* lastType = nullptr;
  bool lastOthersCanHold = false;
  auto ahead = graph.nodes.begin();
  for (std::size_t i = 0; i < kAhead && ahead != graph.nodes.end(); ++i) ++ahead;
  for (Node& node : graph.nodes) {
    // The objects lie anywhere in memory: ask for them a few nodes before they are read.
    if (ahead != graph.nodes.end()) {
      __builtin_prefetch(ahead->address);
      ++ahead;
    }
    const bool script = node.kind == Node::Kind::kScript;
    // A script object's node has its object's own type.
    asITypeInfo* type = OldType(node);
    if (script && type != lastType) {
      lastType = type;
      lastOthersCanHold = OthersCanHold(type);
    }
    if (!breaker.Takes(type) || node.kind == Node::Kind::kKept || (script && lastOthersCanHold)) {
      roots.push_back(&node);
      continue;
    }
    if (holders == StateSnapshot::Holders::kNone) continue;
    const int references = References(node.address, type, script);
    const int outside = references - node.internalReferences;
    // Fewer references than the state accounts for: the counting is not to be trusted.
    if (references >= 0 && outside < 0) return;
    const int collectorsHold = (type->GetFlags() & asOBJ_GC) ? 1 : 0;
    if (references < 0)
      roots.push_back(&node);
    else if (outside > collectorsHold)
      heldByCount.push_back(&node);
  }
  if (heldByCount.size() >= kHeldByGarbage && FreeUnreachedGarbage()) {
    // Garbage that only the collector held (a function's array of the objects it
    // made, say) may have been what held them: count again.
    std::size_t kept = 0;
    for (Node* node : heldByCount) {
      asITypeInfo* type = OldType(*node);
      const int outside = References(node->address, type, node->kind == Node::Kind::kScript) -
                          node->internalReferences;
      if (outside > ((type->GetFlags() & asOBJ_GC) ? 1 : 0)) heldByCount[kept++] = node;
    }
    heldByCount.resize(kept);
  }
  roots.insert(roots.end(), heldByCount.begin(), heldByCount.end());
  // Objects behind function handles (delegates).
  roots.insert(roots.end(), graph.functionTargets.begin(), graph.functionTargets.end());
  // What the roots reach, as a work list taken in order: each node is marked when it is
  // first listed, and what the nodes a few places ahead point at is asked for before
  // it is read (it lies anywhere in memory).
  std::vector<Node*> work;
  work.reserve(roots.size());
  for (Node* node : roots)
    if (!node->reached) {
      node->reached = true;
      work.push_back(node);
    }
  constexpr std::size_t kValuesAhead = 8, kTargetsAhead = 4;
  for (std::size_t next = 0; next < work.size(); ++next) {
    if (next + kValuesAhead < work.size()) AskForValues(*work[next + kValuesAhead]);
    if (next + kTargetsAhead < work.size()) AskForTargets(*work[next + kTargetsAhead]);
    ForEachReference(*work[next], [&work](Node& target) {
      if (target.reached) return;
      target.reached = true;
      work.push_back(&target);
    });
  }

  // What is not reached dies with the module. The nodes are the list of it: held
  // first, so that no object dies while another is broken, then broken, then let go.
  for (Node& node : graph.nodes) {
    if (node.reached) continue;
    // Marked as reached when not taken, so that the passes below skip it.
    node.reached = !breaker.Hold(node.address, OldType(node));
    if (!node.reached && (OldType(node)->GetFlags() & asOBJ_GC)) ++brokenCollectable;
  }
  constexpr std::size_t kBreakAhead = 12, kBreakTargetsAhead = 6;
  const std::size_t count = graph.nodes.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kBreakAhead < count && !graph.nodes[i + kBreakAhead].reached)
      __builtin_prefetch(graph.nodes[i + kBreakAhead].address);
    if (i + kBreakTargetsAhead < count && !graph.nodes[i + kBreakTargetsAhead].reached)
      breaker.AskAhead(graph.nodes[i + kBreakTargetsAhead].address,
                       OldType(graph.nodes[i + kBreakTargetsAhead]));
    if (!graph.nodes[i].reached) breaker.Break(graph.nodes[i].address, OldType(graph.nodes[i]));
  }
  for (Node& node : graph.nodes)
    if (!node.reached) breaker.LetGo(node.address, OldType(node));
}

bool GarbageWalk::FreeUnreachedGarbage() {
  // A destructor could let go of what the state holds, and so free an object the
  // snapshot has saved: garbage is left to the collector where the old module's
  // classes have one.
  if (!graph.module) return false;
  ChainBreaker destructors(engine);
  for (asUINT i = 0; i < graph.module->GetObjectTypeCount(); ++i)
    if (destructors.HasScriptDestructor(graph.module->GetObjectTypeByIndex(i))) return false;
  asUINT destroyedBefore = 0, destroyedAfter = 0;
  engine->GetGCStatistics(nullptr, &destroyedBefore);
  engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE, 1);
  engine->GetGCStatistics(nullptr, &destroyedAfter);
  return destroyedAfter != destroyedBefore;
}

void GarbageWalk::FreeOldState() {
  if (!graph.collectable) return;
  asUINT destroyedBefore = 0, destroyedAfter = 0, remaining = 0;
  engine->GetGCStatistics(nullptr, &destroyedBefore);
  engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE, 1);
  engine->GetGCStatistics(&remaining, &destroyedAfter);
  // The collector's search for cycles holds a reference to each object it is looking at
  // until its next round starts; a search left halfway (by the steps the collector takes
  // as objects are made) keeps broken objects alive until then, which with a large state
  // is many frames away, and the old state would stay beside its copies. Starting the
  // round anew lets go of them (broken, they are garbage without a search), but the new
  // round goes over every live object the collector holds: it is worth it only where
  // the objects held are many and a good part of what the collector holds, not for a
  // few beside another script's large state.
  const std::size_t freed = destroyedAfter - destroyedBefore;
  if (freed >= brokenCollectable) return;
  const std::size_t held = brokenCollectable - freed;
  if (held >= kManyHeldByTheSearch && held * 4 >= remaining)
    engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

}  // namespace reload_state
