#pragma once
// Saves a module's state into the saved graph: its global variables and the extra
// (tracked) objects, with every object they reach through handles. The walk never
// follows a handle by recursion (a work list, taken in order, with what the next
// objects point at asked for ahead), checks every type it looks up, and keeps objects
// of other modules' classes and of registered reference types as they are.

#include <angelscript.h>

#include <cstddef>
#include <vector>

#include "script/reload/PreserverRecords.h"
#include "script/reload/SavedGraph.h"
#include "script/reload/TypeTable.h"

namespace reload_state {

class StoreWalk {
 public:
  // All of them must outlive the walk.
  StoreWalk(AngelScript::asIScriptEngine* scriptEngine, SavedGraph& savedGraph,
            TypeTable& typeTable, PreserverRecords& preserverRecords);
  StoreWalk(const StoreWalk&) = delete;
  StoreWalk& operator=(const StoreWalk&) = delete;

  // An object of the module's classes to keep even if no global reaches it. Before Store.
  void AddExtraObject(AngelScript::asIScriptObject* object);
  // Saves the module's global variables and the extra objects.
  void Store(AngelScript::asIScriptModule* module);
  // Saves the value at `address` into `value`; the objects it reaches are queued for
  // the walk (a container's elements come here from their preserver).
  void StoreValue(Value& value, void* address, int typeId);

 private:
  void StoreFunction(Value& value, AngelScript::asIScriptFunction* function);
  // The node of the object a reference being saved holds, made when the walk first
  // meets it.
  Node* NodeFor(void* object, AngelScript::asITypeInfo* staticType);
  Node* MappedNodeFor(void* object, AngelScript::asITypeInfo* staticType);
  bool OnlyFollowed(void* object, AngelScript::asITypeInfo* staticType);
  Node* NewNode(Node& node, void* object, AngelScript::asITypeInfo* staticType);
  void StoreNodeContent(Node& node);
  void DrainStoreQueue();
  // Steps ahead of storing a queued node: what its content points at is asked for.
  void AskForContent(Node& node);
  void AskForElements(Node& node);

  AngelScript::asIScriptEngine* engine;
  SavedGraph& graph;
  TypeTable& types;
  PreserverRecords& records;
  std::vector<Node*> storeQueue;
  std::size_t storeNext = 0;  // the next of storeQueue to store
};

}  // namespace reload_state
