#pragma once
// Puts the saved graph into a new module: the saved values into its global variables,
// and copies of the objects they reached, as objects of the new classes made without
// their constructors and filled member by member (matched by name). A value is put
// back only where its type still matches; anything else keeps its new initial value,
// with "Cannot restore type '...'" where nothing can copy it.

#include <angelscript.h>

#include <cstddef>
#include <string>
#include <vector>

#include "script/reload/PreserverRecords.h"
#include "script/reload/SavedGraph.h"
#include "script/reload/TypeTable.h"

namespace reload_state {

class RestoreWalk {
 public:
  // All of them must outlive the walk.
  RestoreWalk(AngelScript::asIScriptEngine* scriptEngine, SavedGraph& savedGraph,
              TypeTable& typeTable, PreserverRecords& preserverRecords);
  RestoreWalk(const RestoreWalk&) = delete;
  RestoreWalk& operator=(const RestoreWalk&) = delete;

  // Restores into `module`'s globals, then recreates the extra objects whose class the
  // new module has; `fileName` (the script as spelled on disk) is named in what it
  // reports. The saved values go once it is done.
  void Restore(AngelScript::asIScriptModule* module, const std::string& fileName);
  // Puts `value` into the variable at `address` of the new type `typeId`; handles are
  // assigned once every object is placed (a container's elements come here from their
  // preserver).
  void RestoreValue(Value& value, void* address, int typeId);
  // The restored copy of an extra object; null when its class is gone.
  AngelScript::asIScriptObject* RestoredCopy(AngelScript::asIScriptObject* original);

 private:
  // A handle or function handle to assign once every object is placed.
  struct Fixup {
    void* address;
    int typeId;
    Value* value;
  };

  // Object content to put into a new object (the first placement of a node, or
  // another copy of it).
  struct ContentJob {
    Node* node;
    void* object;
    AngelScript::asITypeInfo* type;
  };

  bool SameType(const Value& value, int typeId, AngelScript::asITypeInfo** newType);
  void Place(Node& node, void* object, AngelScript::asITypeInfo* type, bool withContent);
  void* Materialize(Node& node);
  void RestoreNodeContent(Node& node, void* object, AngelScript::asITypeInfo* type);
  void ResolveHandle(const Fixup& fixup);
  void ResolveFunction(const Fixup& fixup);
  void Drain();
  void CannotRestore(AngelScript::asITypeInfo* type);
  void CannotRestore(const std::string& typeName);
  static bool Accepts(AngelScript::asITypeInfo* handleType, AngelScript::asITypeInfo* objectType);

  AngelScript::asIScriptEngine* engine;
  SavedGraph& graph;
  TypeTable& types;
  PreserverRecords& records;
  AngelScript::asIScriptModule* newModule = nullptr;
  // What is being restored, for CannotRestore: a global (no class) or a member of the
  // class; null name when it is not known (a handle followed later).
  const char* placeName = nullptr;
  AngelScript::asITypeInfo* placeClass = nullptr;
  std::string file;
  std::vector<ContentJob> contentQueue;
  std::vector<Fixup> fixups;
  std::size_t nextFixup = 0;
};

}  // namespace reload_state
