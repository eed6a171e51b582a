// The restoring half of StateSnapshot: saved values go into the new module.
//
// Globals are restored first, objects held by value in place; handles are assigned
// afterwards from a work list, so that a handle to an object that also lives in a
// variable points at that variable's new object, and so that cycles and long chains
// of handles need no recursion.

#include <cstring>

#include "script/reload/ObjectReferences.h"
#include "script/reload/StateSnapshot.h"

using namespace AngelScript;

void StateSnapshot::Restore(asIScriptModule* module, const std::string& fileName) {
  file = fileName;
  Restore(module);
}

void StateSnapshot::Restore(asIScriptModule* module) {
  ActiveScope scope(this);
  newModule = module;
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
  typesById.clear();
  lastTypeById = nullptr;
  // Handles to objects the old state held more than once wait for their fix-ups.
  std::size_t later = functionHandles;
  for (const Node& node : nodes)
    if (node.internalReferences > 1) later += static_cast<std::size_t>(node.internalReferences);
  fixups.reserve(later);
  const asUINT count = module->GetGlobalVarCount();
  for (asUINT i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* nameSpace = nullptr;
    int typeId = 0;
    bool isConst = false;
    if (module->GetGlobalVar(i, &name, &nameSpace, &typeId, &isConst) < 0) continue;
    const Global* saved = SavedGlobal(i, name ? name : "", nameSpace ? nameSpace : "");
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
  for (Node* node : extras) {
    Materialize(*node);
    Drain();
  }
  ReleaseSavedValues();
}

const StateSnapshot::Global* StateSnapshot::SavedGlobal(asUINT index, std::string_view name,
                                                        std::string_view nameSpace) {
  // Globals mostly keep their order: the same place is looked at first, and the index by
  // name is made only when one has moved.
  if (index < globals.size() && globals[index].name == name &&
      globals[index].nameSpace == nameSpace)
    return &globals[index];
  if (globalIndex.empty())
    for (std::size_t g = 0; g < globals.size(); ++g)
      globalIndex.emplace(globals[g].nameSpace + '\n' + globals[g].name, g);
  const auto found = globalIndex.find(std::string(nameSpace) + '\n' + std::string(name));
  return found == globalIndex.end() ? nullptr : &globals[found->second];
}

asIScriptObject* StateSnapshot::RestoredCopy(asIScriptObject* original) {
  const Node* found = nodesByAddress.Find(original);
  if (!found) return nullptr;
  const Node& node = *found;
  if (!node.placed) return nullptr;
  asITypeInfo* type = RestoredType(node);
  if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT)) return nullptr;
  return static_cast<asIScriptObject*>(node.restored);
}

std::size_t StateSnapshot::ChildCount(const CSerializedValue* record) {
  StateSnapshot* snapshot = active;
  if (!snapshot || !record) return 0;
  if (record == snapshot->restoringRecord) return snapshot->restoringFace->count;
  if (record == snapshot->storingRecord) return snapshot->storingFace->count;
  return 0;
}

void StateSnapshot::RestoreChild(CSerializedValue* record, std::size_t index, void* address,
                                 int typeId) {
  StateSnapshot* snapshot = active;
  if (!snapshot || !record || record != snapshot->restoringRecord) return;
  Face* face = snapshot->restoringFace;
  if (index < face->count) snapshot->RestoreValue(face->elements[index], address, typeId);
}

asITypeInfo* StateSnapshot::NewTypeOf(const std::string& declaration) {
  StateSnapshot* snapshot = active;
  return snapshot && snapshot->newModule ? snapshot->NewType(declaration) : nullptr;
}

void StateSnapshot::RestoreValue(Value& value, void* address, int typeId) {
  if (!address || value.kind == Value::Kind::kEmpty) return;
  asITypeInfo* type = nullptr;
  if (!SameType(value, typeId, &type)) return;
  switch (value.kind) {
    case Value::Kind::kBytes: {
      const int size = (typeId & asTYPEID_MASK_OBJECT) ? static_cast<int>(type->GetSize())
                                                       : engine->GetSizeOfPrimitiveType(typeId);
      if (size > 0 && static_cast<std::size_t>(size) == ByteCount(value))
        std::memcpy(address, BytesOf(value), ByteCount(value));
      break;
    }
    case Value::Kind::kPreserved:
      if (value.face && value.face->preserver && !value.face->failed) {
        try {
          FaceScope restoring(*this, restoringFace, restoringRecord, value.face);
          value.face->preserver->Restore(restoring.Record(), address);
        } catch (const std::exception& e) {
          PreserverFailed("restore", e);
        }
      }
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
        heldObjects.emplace_back(previous, type);
      }
      break;
    case Value::Kind::kFunction:
      fixups.push_back(Fixup{address, typeId, &value});
      break;
    case Value::Kind::kEmpty:
      break;
  }
}

bool StateSnapshot::SameType(const Value& value, int typeId, asITypeInfo** newType) {
  // The same kind: handle or not, const handle or not, script, application or template.
  if ((typeId & ~asTYPEID_MASK_SEQNBR) != (value.typeId & ~asTYPEID_MASK_SEQNBR)) return false;
  if (typeId <= asTYPEID_DOUBLE) return typeId == value.typeId;
  asITypeInfo* type = TypeById(typeId);
  const std::string* oldName = OldTypeName(value.typeId);
  if (!type || !oldName || NewName(type) != *oldName) return false;
  *newType = type;
  return true;
}

void StateSnapshot::Place(Node& node, void* object, asITypeInfo* type, bool withContent) {
  if (node.kind == Node::Kind::kKept) return;
  NoteType(type);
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

void* StateSnapshot::Materialize(Node& node) {
  if (node.placed) return node.restored;
  if (node.failed) return nullptr;
  node.failed = true;  // until it is made, so a cycle cannot make it twice
  switch (node.kind) {
    case Node::Kind::kKept: {
      // Registered types are the engine's, not the module's: the same type is found
      // again unless it was a template instance of a class of the old module.
      asITypeInfo* oldType = OldType(node);
      if (!(oldType->GetFlags() & asOBJ_SCRIPT_OBJECT) && NewType(*node.facts->name) != oldType) {
        CannotRestore(oldType);
        return nullptr;
      }
      node.placed = node.keptAsIs = true;  // `restored` is `address`
      break;
    }
    case Node::Kind::kScript: {
      asITypeInfo* type = NewType(*node.facts->name);
      // An interface (a script type of no size) or an abstract class has no objects;
      // the engine must not be asked to make one.
      if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT) ||
          (type->GetFlags() & asOBJ_ABSTRACT) || type->GetSize() == 0)
        return nullptr;
      // Its constructor is not run: the saved members are its state.
      void* object = engine->CreateUninitializedScriptObject(type);
      if (!object) return nullptr;
      NoteType(type);
      node.ownsCopy = node.placed = true;
      node.restored = object;
      contentQueue.push_back(ContentJob{&node, object, type});
      break;
    }
    case Node::Kind::kPreserved: {
      asITypeInfo* type = NewType(*node.facts->name);
      void* object = type ? engine->CreateScriptObject(type) : nullptr;
      if (object) {
        NoteType(type);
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

void StateSnapshot::RestoreNodeContent(Node& node, void* object, asITypeInfo* type) {
  if (node.kind == Node::Kind::kScript && node.facts) {
    auto* target = static_cast<asIScriptObject*>(object);
    const std::vector<int>& match = MemberMatch(*node.facts, type);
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
  } else if (node.kind == Node::Kind::kPreserved && node.face && !node.face->failed) {
    CUserType* preserver = node.face->preserver;
    if (!preserver) return;
    try {
      FaceScope restoring(*this, restoringFace, restoringRecord, node.face);
      preserver->Restore(restoring.Record(), object);
    } catch (const std::exception& e) {
      PreserverFailed("restore", e);
    }
  }
}

void StateSnapshot::ResolveHandle(const Fixup& fixup) {
  Value& value = *fixup.value;
  asITypeInfo* handleType = TypeById(fixup.typeId);
  void* object = Materialize(*value.node);
  // Left at its new initial value when the object's class is gone or no longer fits.
  if (!object || !Accepts(handleType, RestoredType(*value.node))) return;
  void*& slot = *static_cast<void**>(fixup.address);
  if (slot == object) return;
  void* previous = slot;
  if (value.node->ownsCopy)
    value.node->ownsCopy = false;  // the snapshot's reference is the handle's now
  else
    AddRefObject(engine, object, RestoredType(*value.node));
  slot = object;
  if (previous) heldObjects.emplace_back(previous, handleType);
}

void StateSnapshot::ResolveFunction(const Fixup& fixup) {
  const Value& value = *fixup.value;
  auto*& slot = *static_cast<asIScriptFunction**>(fixup.address);
  asIScriptFunction* function = nullptr;
  if (value.isDelegate) {
    Node& node = *value.delegate->node;
    void* object = Materialize(node);
    asITypeInfo* type = RestoredType(node);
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
  if (previous) heldFunctions.push_back(previous);
}

void StateSnapshot::Drain() {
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

const std::vector<int>& StateSnapshot::MemberMatch(TypeFacts& old, asITypeInfo* type) {
  const std::pair<const TypeFacts*, asITypeInfo*> key{&old, type};
  if (key == lastMatchKey && lastMatch) return *lastMatch;
  auto slot = memberMatches.try_emplace(key);
  if (slot.second) {
    const std::vector<std::string>& names = old.memberNames;
    const asUINT count = type->GetPropertyCount();
    slot.first->second.assign(count, -1);
    for (asUINT i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (type->GetProperty(i, &name) < 0 || !name) continue;
      // Members mostly keep their order: look at the same place first.
      if (i < names.size() && names[i] == name) {
        slot.first->second[i] = static_cast<int>(i);
        continue;
      }
      for (std::size_t j = 0; j < names.size(); ++j)
        if (names[j] == name) {
          slot.first->second[i] = static_cast<int>(j);
          break;
        }
    }
  }
  lastMatchKey = key;
  lastMatch = &slot.first->second;
  return *lastMatch;
}

asITypeInfo* StateSnapshot::RestoredType(const Node& node) {
  if (!node.placed) return nullptr;
  if (node.keptAsIs) return OldType(node);
  // A copy's type is the new module's of the old declaration: a value put in place
  // had a variable of that type, and a copy made was made of it.
  TypeFacts& facts = *node.facts;
  if (!facts.newTypeLooked) {
    facts.newTypeLooked = true;
    facts.newType = NewType(*facts.name);
  }
  return facts.newType;
}

asITypeInfo* StateSnapshot::NewType(const std::string& name) {
  auto slot = newTypes.try_emplace(name, nullptr);
  if (slot.second) {
    const int typeId = newModule->GetTypeIdByDecl(name.c_str());
    slot.first->second = typeId >= 0 ? engine->GetTypeInfoById(typeId) : nullptr;
  }
  return slot.first->second;
}

const std::string& StateSnapshot::NewName(asITypeInfo* type) {
  if (type == lastNewNameType && lastNewName) return *lastNewName;
  auto slot = newNames.try_emplace(type);
  if (slot.second) {
    const char* declaration = engine->GetTypeDeclaration(type->GetTypeId(), true);
    slot.first->second = declaration ? declaration : "";
  }
  lastNewNameType = type;
  lastNewName = &slot.first->second;
  return *lastNewName;
}

void StateSnapshot::CannotRestore(asITypeInfo* type) {
  CannotRestore(std::string(type && type->GetName() ? type->GetName() : ""));
}

void StateSnapshot::CannotRestore(const std::string& typeName) {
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

void StateSnapshot::PreserverFailed(const char* step, const std::exception& e) const {
  const std::string text = std::string("Could not ") + step + " a preserved value: " + e.what();
  engine->WriteMessage("", 0, 0, asMSGTYPE_WARNING, text.c_str());
}

bool StateSnapshot::Accepts(asITypeInfo* handleType, asITypeInfo* objectType) {
  if (!handleType || !objectType) return false;
  return handleType == objectType || objectType->DerivesFrom(handleType) ||
         objectType->Implements(handleType);
}
