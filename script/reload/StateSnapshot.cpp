/*
 * Carries a script module's state across a reload by handing each step to one of five parts that
 * work on one shared graph. Extra objects are queued first, then the old module is stored, its
 * garbage chains are broken and the old state freed, and only then are values restored into the
 * new module. What the graph still holds is released on destruction.
 */
#include "script/reload/StateSnapshot.h"

#include "script/reload/GarbageWalk.h"
#include "script/reload/ObjectReferences.h"
#include "script/reload/PreserverRecords.h"
#include "script/reload/RestoreWalk.h"
#include "script/reload/SavedGraph.h"
#include "script/reload/StoreWalk.h"
#include "script/reload/TypeTable.h"

using namespace AngelScript;
using namespace reload_state;

struct StateSnapshot::Parts {
  Parts(asIScriptEngine* engine, const PreserverFactories& factories)
      : graph(engine),
        types(engine, factories),
        records(engine, graph, types),
        store(engine, graph, types, records),
        restore(engine, graph, types, records),
        garbage(engine, graph) {
    // The walks take the records in their constructors and the records need the walks, so the
    // circle is closed once all of them exist.
    records.SetWalks(&store, &restore);
  }

  // Members are built in this order: the graph and the type table come first because the later
  // parts are constructed with them.
  SavedGraph graph;
  TypeTable types;
  PreserverRecords records;
  StoreWalk store;
  RestoreWalk restore;
  GarbageWalk garbage;
};

StateSnapshot::StateSnapshot(asIScriptEngine* scriptEngine,
                             const PreserverFactories& preserverFactories)
    : engine(scriptEngine), parts(std::make_unique<Parts>(scriptEngine, preserverFactories)) {}

StateSnapshot::~StateSnapshot() {
  SavedGraph& graph = parts->graph;
  // What a preserver kept goes before the preserver does.
  for (PreservedData& data : graph.preserved) parts->records.CleanUp(data);
  parts->types.ForgetPreservers();
  for (const auto& held : graph.heldObjects) ReleaseObject(engine, held.first, held.second);
  // RestoredType reads the nodes and the type table, so the copies go while both are intact; the
  // graph is freed last because these loops walk its lists.
  for (Node& node : graph.nodes)
    if (node.ownsCopy) ReleaseObject(engine, node.restored, parts->types.RestoredType(node));
  for (asIScriptFunction* function : graph.heldFunctions) function->Release();
  graph.Free();
}

void StateSnapshot::AddExtraObject(asIScriptObject* object) { parts->store.AddExtraObject(object); }

void StateSnapshot::Store(asIScriptModule* module) { parts->store.Store(module); }

void StateSnapshot::Restore(asIScriptModule* module, const std::string& file) {
  parts->restore.Restore(module, file);
}

void StateSnapshot::BreakGarbageChains(Holders holders) { parts->garbage.BreakChains(holders); }

void StateSnapshot::FreeOldState() { parts->garbage.FreeOldState(); }

asIScriptObject* StateSnapshot::RestoredCopy(asIScriptObject* original) {
  return parts->restore.RestoredCopy(original);
}
