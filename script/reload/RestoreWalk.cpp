// Globals are restored first, objects held by value in place; handles are assigned
// afterwards from a work list, so that a handle to an object that also lives in a
// variable points at that variable's new object, and so that cycles and long chains
// of handles need no recursion.

#include "script/reload/RestoreWalk.h"

#include <cstring>

#include "script/reload/ObjectReferences.h"

using namespace AngelScript;

namespace reload_state {

RestoreWalk::RestoreWalk(asIScriptEngine* scriptEngine, SavedGraph& savedGraph,
                         TypeTable& typeTable, PreserverRecords& preserverRecords)
    : engine(scriptEngine), graph(savedGraph), types(typeTable), records(preserverRecords) {}

void RestoreWalk::Restore(asIScriptModule* module, const std::string& fileName) {
  PreserverRecords::ActiveScope active(records);
  file = fileName;
  newModule = module;
  types.SetNewModule(module);
  // Each copy made would otherwise run steps of the collector over every object of the
  // engine; the reload's own collection comes after.
  const asPWORD automatic = engine->GetEngineProperty(asEP_AUTO_GARBAGE_COLLECT);
  engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, false);
  struct Automatic {
    asIScriptEngine* engine;
    asPWORD value;
    ~Automatic() { engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, value); }
  } restoreAutomatic{engine, automatic};
  // Types the old module alone had may be gone with it.
  types.ForgetTypeIds();
  // Handles to objects the old state held more than once wait for their fix-ups.
  std::size_t later = graph.functionHandles;
  for (const Node& node : graph.nodes)
    if (node.internalReferences > 1) later += static_cast<std::size_t>(node.internalReferences);
  fixups.reserve(later);
  const asUINT count = module->GetGlobalVarCount();
  for (asUINT i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* nameSpace = nullptr;
    int typeId = 0;
    bool isConst = false;
    if (module->GetGlobalVar(i, &name, &nameSpace, &typeId, &isConst) < 0) continue;
    const SavedGraph::Global* saved =
        graph.FindGlobal(i, name ? name : "", nameSpace ? nameSpace : "");
    if (!saved) continue;
    Value& value = *saved->value;
    void* address = module->GetAddressOfGlobalVar(i);
    if (isConst || saved->constant) {
      // A constant takes its value from the new text; an edit of its initialiser is
      // the point of reloading it. So does a variable that was one: its old value was
      // the old text's, never the game's. Handles to it follow it to its new object.
      asITypeInfo* type = nullptr;
      if (value.kind == Value::Kind::kObject && address && SameType(value, typeId, &type))
        Place(*value.node, address, type, false);
      continue;
    }
    placeName = name;
    placeClass = nullptr;
    RestoreValue(value, address, typeId);
  }
  placeName = nullptr;
  Drain();
  for (Node* node : graph.extras) {
    Materialize(*node);
    Drain();
  }
  // The saved values, fix-ups and work lists go.
  std::vector<Fixup>().swap(fixups);
  nextFixup = 0;
  std::vector<ContentJob>().swap(contentQueue);
  graph.ReleaseValues();
}

asIScriptObject* RestoreWalk::RestoredCopy(asIScriptObject* original) {
  const Node* found = graph.nodesByAddress.Find(original);
  if (!found) return nullptr;
  const Node& node = *found;
  if (!node.placed) return nullptr;
  asITypeInfo* type = types.RestoredType(node);
  if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT)) return nullptr;
  return static_cast<asIScriptObject*>(node.restored);
}

void RestoreWalk::RestoreValue(Value& value, void* address, int typeId) {
  if (!address || value.kind == Value::Kind::kEmpty) return;
  asITypeInfo* type = nullptr;
  if (!SameType(value, typeId, &type)) return;
  switch (value.kind) {
    case Value::Kind::kBytes: {
      const int size = (typeId & asTYPEID_MASK_OBJECT) ? static_cast<int>(type->GetSize())
                                                       : engine->GetSizeOfPrimitiveType(typeId);
      if (size > 0 && static_cast<std::size_t>(size) == SavedGraph::ByteCount(value))
        std::memcpy(address, SavedGraph::BytesOf(value), SavedGraph::ByteCount(value));
      break;
    }
    case Value::Kind::kPreserved:
      if (value.preserved) records.Restore(*value.preserved, address);
      break;
    case Value::Kind::kUnrestorable:
      CannotRestore(type);
      break;
    case Value::Kind::kObject:
      Place(*value.node, address, type, true);
      break;
    case Value::Kind::kHandle:
      if (value.node && value.node->internalReferences == 1 && !value.node->placed) {
        // Nothing else of the state holds this object, by value or by handle: it is
        // made now, with no fix-up to keep (a large list or tree takes none).
        ResolveHandle(Fixup{address, typeId, &value});
      } else if (value.node) {
        fixups.push_back(Fixup{address, typeId, &value});
      } else if (void* previous = *static_cast<void**>(address)) {
        *static_cast<void**>(address) = nullptr;
        graph.heldObjects.emplace_back(previous, type);
      }
      break;
    case Value::Kind::kFunction:
      fixups.push_back(Fixup{address, typeId, &value});
      break;
    case Value::Kind::kEmpty:
      break;
  }
}

bool RestoreWalk::SameType(const Value& value, int typeId, asITypeInfo** newType) {
  // The same kind: handle or not, const handle or not, script, application or template.
  if ((typeId & ~asTYPEID_MASK_SEQNBR) != (value.typeId & ~asTYPEID_MASK_SEQNBR)) return false;
  if (typeId <= asTYPEID_DOUBLE) return typeId == value.typeId;
  asITypeInfo* type = types.TypeById(typeId);
  const std::string* oldName = types.OldTypeName(value.typeId);
  if (!type || !oldName || types.NewName(type) != *oldName) return false;
  *newType = type;
  return true;
}

void RestoreWalk::Place(Node& node, void* object, asITypeInfo* type, bool withContent) {
  if (node.kind == Node::Kind::kKept) return;
  graph.NoteType(type);
  if (!node.placed) {
    node.restored = object;
    node.placed = true;
    node.failed = false;
  } else if (node.restored == object) {
    return;
  }
  // An object placed a second time (a handle made a copy before its variable was
  // reached) still gets its values.
  if (withContent) contentQueue.push_back(ContentJob{&node, object, type});
}

void* RestoreWalk::Materialize(Node& node) {
  if (node.placed) return node.restored;
  if (node.failed) return nullptr;
  node.failed = true;  // until it is made, so a cycle cannot make it twice
  switch (node.kind) {
    case Node::Kind::kKept: {
      // Registered types are the engine's, not the module's: the same type is found
      // again unless it was a template instance of a class of the old module.
      asITypeInfo* oldType = OldType(node);
      if (!(oldType->GetFlags() & asOBJ_SCRIPT_OBJECT) &&
          types.NewType(*node.facts->name) != oldType) {
        CannotRestore(oldType);
        return nullptr;
      }
      node.placed = node.keptAsIs = true;  // `restored` is `address`
      break;
    }
    case Node::Kind::kScript: {
      asITypeInfo* type = types.NewType(*node.facts->name);
      // An interface (a script type of no size) or an abstract class has no objects;
      // the engine must not be asked to make one.
      if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT) ||
          (type->GetFlags() & asOBJ_ABSTRACT) || type->GetSize() == 0)
        return nullptr;
      // Its constructor is not run: the saved members are its state.
      void* object = engine->CreateUninitializedScriptObject(type);
      if (!object) return nullptr;
      graph.NoteType(type);
      node.ownsCopy = node.placed = true;
      node.restored = object;
      contentQueue.push_back(ContentJob{&node, object, type});
      break;
    }
    case Node::Kind::kPreserved: {
      asITypeInfo* type = types.NewType(*node.facts->name);
      void* object = type ? engine->CreateScriptObject(type) : nullptr;
      if (object) {
        graph.NoteType(type);
        node.ownsCopy = node.placed = true;
        node.restored = object;
        contentQueue.push_back(ContentJob{&node, object, type});
      } else if (node.held && type == OldType(node)) {
        // No default factory: the object itself is kept.
        node.placed = node.keptAsIs = true;  // `restored` is `address`
      } else {
        // By its saved name: an old object not held may be gone, and its type with it.
        CannotRestore(node.facts->plainName);
        return nullptr;
      }
      break;
    }
  }
  node.failed = false;
  return node.restored;
}

void RestoreWalk::RestoreNodeContent(Node& node, void* object, asITypeInfo* type) {
  if (node.kind == Node::Kind::kScript && node.facts) {
    auto* target = static_cast<asIScriptObject*>(object);
    const std::vector<int>& match = types.MemberMatch(*node.facts, type);
    for (asUINT i = 0; i < match.size(); ++i) {
      const int saved = match[i];
      if (saved < 0) continue;
      // Matched by name: the old class's member of that name, wherever it was.
      if (static_cast<std::uint32_t>(saved) >= MemberCount(node)) continue;
      const char* name = nullptr;
      int typeId = 0;
      if (type->GetProperty(i, &name, &typeId) < 0 || !name) continue;
      placeName = name;
      placeClass = type;
      RestoreValue(node.members[saved], target->GetAddressOfProperty(i), typeId);
      placeName = nullptr;
    }
  } else if (node.kind == Node::Kind::kPreserved && node.preserved) {
    records.Restore(*node.preserved, object);
  }
}

void RestoreWalk::ResolveHandle(const Fixup& fixup) {
  Value& value = *fixup.value;
  asITypeInfo* handleType = types.TypeById(fixup.typeId);
  void* object = Materialize(*value.node);
  // Left at its new initial value when the object's class is gone or no longer fits.
  if (!object || !Accepts(handleType, types.RestoredType(*value.node))) return;
  void*& slot = *static_cast<void**>(fixup.address);
  if (slot == object) return;
  void* previous = slot;
  if (value.node->ownsCopy)
    value.node->ownsCopy = false;  // the snapshot's reference is the handle's now
  else
    AddRefObject(engine, object, types.RestoredType(*value.node));
  slot = object;
  if (previous) graph.heldObjects.emplace_back(previous, handleType);
}

void RestoreWalk::ResolveFunction(const Fixup& fixup) {
  const Value& value = *fixup.value;
  auto*& slot = *static_cast<asIScriptFunction**>(fixup.address);
  asIScriptFunction* function = nullptr;
  if (value.isDelegate) {
    Node& node = *value.delegate->node;
    void* object = Materialize(node);
    asITypeInfo* type = types.RestoredType(node);
    asIScriptFunction* method =
        object && type ? type->GetMethodByDecl(value.delegate->declaration->c_str(), true)
                       : nullptr;
    if (!method) return;
    function = engine->CreateDelegate(method, object);
  } else if (value.functionOfModule && value.functionDeclaration) {
    function = newModule->GetFunctionByDecl(value.functionDeclaration->c_str());
    if (!function) return;
    function->AddRef();
  } else if (!value.functionOfModule && value.function) {
    function = value.function;
    function->AddRef();
  }
  if (function && !function->IsCompatibleWithTypeId(fixup.typeId)) {
    function->Release();
    return;
  }
  asIScriptFunction* previous = slot;
  slot = function;
  if (previous) graph.heldFunctions.push_back(previous);
}

void RestoreWalk::Drain() {
  for (;;) {
    if (!contentQueue.empty()) {
      const ContentJob job = contentQueue.back();
      contentQueue.pop_back();
      RestoreNodeContent(*job.node, job.object, job.type);
      continue;
    }
    if (nextFixup < fixups.size()) {
      // The objects handles point at lie anywhere in memory: their nodes are asked for a
      // few handles before they are needed, the values naming them a few before that.
      if (nextFixup + 16 < fixups.size()) __builtin_prefetch(fixups[nextFixup + 16].value);
      if (nextFixup + 8 < fixups.size() &&
          fixups[nextFixup + 8].value->kind == Value::Kind::kHandle)
        __builtin_prefetch(fixups[nextFixup + 8].value->node);
      const Fixup fixup = fixups[nextFixup++];
      if (fixup.value->kind == Value::Kind::kFunction)
        ResolveFunction(fixup);
      else
        ResolveHandle(fixup);
      continue;
    }
    break;
  }
}

void RestoreWalk::CannotRestore(asITypeInfo* type) {
  CannotRestore(std::string(type && type->GetName() ? type->GetName() : ""));
}

void RestoreWalk::CannotRestore(const std::string& typeName) {
  std::string text = "Cannot restore type '" + typeName + "'";
  if (placeName) {
    text += placeClass
                ? std::string(" of member '") + placeClass->GetName() + "::" + placeName + "'"
                : std::string(" of global '") + placeName + "'";
    text += ": it starts afresh";
  }
  // Named by its file, so the author can open it; the message stays until it builds again.
  engine->WriteMessage(file.c_str(), 0, 0, asMSGTYPE_ERROR, text.c_str());
}

bool RestoreWalk::Accepts(asITypeInfo* handleType, asITypeInfo* objectType) {
  if (!handleType || !objectType) return false;
  return handleType == objectType || objectType->DerivesFrom(handleType) ||
         objectType->Implements(handleType);
}

}  // namespace reload_state
