#include "script/reload/StateSnapshot.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "script/reload/ObjectReferences.h"

using namespace AngelScript;

StateSnapshot* StateSnapshot::active = nullptr;

StateSnapshot::StateSnapshot(asIScriptEngine* engine, const PreserverFactories& factories)
    : engine(engine), factories(factories) {
  // A large state has millions of values and objects.
  static_assert(sizeof(Value) == 16 && sizeof(Node) == 32, "saved values and objects stay small");
}

StateSnapshot::~StateSnapshot() {
  // What a preserver kept goes before the preserver does.
  for (Face& face : faces) {
    if (!face.preserver) continue;
    try {
      FaceScope cleaning(*this, storingFace, storingRecord, &face);
      face.preserver->CleanupUserData(cleaning.Record());
    } catch (const std::exception& e) {
      PreserverFailed("clean up", e);
    }
  }
  preservers.clear();
  for (const auto& held : heldObjects) ReleaseObject(engine, held.first, held.second);
  for (Node& node : nodes)
    if (node.ownsCopy) ReleaseObject(engine, node.restored, RestoredType(node));
  for (asIScriptFunction* function : heldFunctions) function->Release();
  // A large state's snapshot took as much room as the state: what it freed goes back to
  // the system rather than staying with the allocator, which keeps the free pages in the
  // middle of its heap. A small one's reload is not slowed by a walk over the heap.
  const bool large = nodes.size() >= kLargeState;
  ReleaseSavedValues();
  std::deque<Node>().swap(nodes);
  std::deque<Face>().swap(faces);
  std::vector<std::pair<void*, asITypeInfo*>>().swap(heldObjects);
  nodesByAddress = AddressMap<Node>();
  if (large) malloc_trim(0);
}

void StateSnapshot::ReleaseSavedValues() {
  // What preservers kept stays for their clean-up; their elements were in the blocks.
  for (Face& face : faces) {
    face.elements = nullptr;
    face.count = face.capacity = 0;
  }
  std::vector<Fixup>().swap(fixups);
  nextFixup = 0;
  std::vector<ContentJob>().swap(contentQueue);
  std::vector<std::unique_ptr<Value[]>>().swap(valueBlocks);
  valueBlockSize = valueBlockUsed = 0;
  std::deque<Value>().swap(values);
  std::deque<std::string>().swap(largeBytes);
  globals.clear();
  globalIndex.clear();
}

StateSnapshot::FaceScope::FaceScope(StateSnapshot& snapshot, Face*& current,
                                    CSerializedValue*& record, Face* face)
    : snapshot(snapshot),
      current(current),
      currentRecord(record),
      previous(current),
      previousRecord(record),
      face(face) {
  if (snapshot.recordDepth == snapshot.records.size()) snapshot.records.emplace_back();
  this->record = &snapshot.records[snapshot.recordDepth++];
  this->record->SetUserData(face->userData);
  current = face;
  currentRecord = this->record;
}

StateSnapshot::FaceScope::~FaceScope() {
  // Outside its preserver's calls a record holds nothing: the add-on's own clean-up of
  // a record must never reach what a preserver kept.
  face->userData = record->GetUserData();
  record->SetUserData(nullptr);
  --snapshot.recordDepth;
  current = previous;
  currentRecord = previousRecord;
}

void StateSnapshot::AddExtraObject(asIScriptObject* object) {
  // Always in the map: its copy is looked up by it.
  if (object) extras.push_back(MappedNodeFor(object, object->GetObjectType()));
}

void StateSnapshot::Store(asIScriptModule* module) {
  ActiveScope scope(this);
  oldModule = module;
  // Extra objects were added before the module was known: they are this reload's.
  for (Node* node : extras) {
    if (node->kind == Node::Kind::kKept) {
      node->kind = Node::Kind::kScript;
      storeQueue.push_back(node);
    }
  }
  const asUINT count = module->GetGlobalVarCount();
  globals.reserve(count);
  for (asUINT i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* nameSpace = nullptr;
    int typeId = 0;
    bool isConst = false;
    if (module->GetGlobalVar(i, &name, &nameSpace, &typeId, &isConst) < 0) continue;
    Global global{name ? name : "", nameSpace ? nameSpace : "", NewValue(), isConst};
    StoreValue(*global.value, module->GetAddressOfGlobalVar(i), typeId);
    globals.push_back(std::move(global));
    DrainStoreQueue();
  }
  DrainStoreQueue();
  // The walk is done: only the extras are looked up by address from here on (their
  // copies), and the queue is empty. A large state's map and queue are tens of
  // megabytes that the restore can use.
  std::vector<Node*>().swap(storeQueue);
  AddressMap<Node> extrasByAddress;
  for (Node* node : extras) {
    bool added = false;
    extrasByAddress.Slot(node->address, added) = node;
  }
  std::swap(nodesByAddress, extrasByAddress);
}

void StateSnapshot::StoreValue(Value& value, void* address, int typeId) {
  value.typeId = typeId;
  if (!address) return;

  if (typeId & asTYPEID_OBJHANDLE) {
    asITypeInfo* type = TypeById(typeId);
    if (!type) return;
    NoteOldName(typeId, type);
    if (type->GetFlags() & asOBJ_FUNCDEF) {
      StoreFunction(value, *static_cast<asIScriptFunction**>(address));
      return;
    }
    value.kind = Value::Kind::kHandle;
    if (void* object = *static_cast<void**>(address)) {
      value.node = NodeFor(object, type);
      ++value.node->internalReferences;
    }
    return;
  }

  if (!(typeId & asTYPEID_MASK_OBJECT)) {
    // Primitives and enumerations.
    if (typeId > asTYPEID_DOUBLE) {
      asITypeInfo* type = TypeById(typeId);
      if (!type) return;
      NoteOldName(typeId, type);
    }
    const int size = engine->GetSizeOfPrimitiveType(typeId);
    if (size <= 0) return;
    SetBytes(value, address, static_cast<std::size_t>(size));
    return;
  }

  asITypeInfo* type = TypeById(typeId);
  if (!type) return;
  NoteOldName(typeId, type);
  if (typeId & asTYPEID_SCRIPTOBJECT) {
    value.kind = Value::Kind::kObject;
    value.node = NodeFor(address, type);
    ++value.node->internalReferences;
    // An object held by value is always copied, even one first met through a handle
    // as an object to keep.
    if (value.node->kind == Node::Kind::kKept) {
      value.node->kind = Node::Kind::kScript;
      storeQueue.push_back(value.node);
    }
    return;
  }
  if (type->GetFlags() & asOBJ_REF) {
    // A registered reference type held by value: handles may point at it.
    value.node = NodeFor(address, type);
    ++value.node->internalReferences;
    value.kind = value.node->kind == Node::Kind::kPreserved ? Value::Kind::kObject
                                                            : Value::Kind::kUnrestorable;
    return;
  }
  if (CUserType* preserver = PreserverFor(type)) {
    value.kind = Value::Kind::kPreserved;
    value.face = NewFace(preserver);
    try {
      FaceScope storing(*this, storingFace, storingRecord, value.face);
      preserver->Store(storing.Record(), address);
    } catch (const std::exception& e) {
      PreserverFailed("save", e);
      value.face->failed = true;
    }
    return;
  }
  if (type->GetFlags() & asOBJ_POD) {
    SetBytes(value, address, type->GetSize());
    return;
  }
  value.kind = Value::Kind::kUnrestorable;
}

void StateSnapshot::StoreFunction(Value& value, asIScriptFunction* function) {
  value.kind = Value::Kind::kFunction;
  if (!function) return;
  ++functionHandles;
  collectable = true;  // functions and delegates are the collector's too
  if (function->GetFuncType() == asFUNC_DELEGATE) {
    asIScriptFunction* method = function->GetDelegateFunction();
    void* object = function->GetDelegateObject();
    asITypeInfo* objectType = function->GetDelegateObjectType();
    if (!method || !object || !objectType) return;
    // Always in the map: however many handles hold the delegate, it holds its object
    // once.
    Node* node = MappedNodeFor(object, objectType);
    value.isDelegate = true;
    value.delegate = &delegates.emplace_back(
        Delegate{node, &declarations.emplace_back(method->GetDeclaration(false, false, false))});
    functionTargets.push_back(node);
    Hold(function);
    return;
  }
  if (function->GetModule() && function->GetModule() == oldModule) {
    value.functionDeclaration =
        &declarations.emplace_back(function->GetDeclaration(true, true, false));
    value.functionOfModule = true;
    return;
  }
  Hold(function);
  value.function = function;
}

StateSnapshot::Node* StateSnapshot::NodeFor(void* object, asITypeInfo* staticType) {
  // An object that nothing but the reference followed here holds (and the collector its
  // own) can be reached by no other path: it needs no place in the map, and a long
  // list or tree costs no look-up per object in a map that no cache holds.
  if (OnlyFollowed(object, staticType)) return NewNode(nodes.emplace_back(), object, staticType);
  return MappedNodeFor(object, staticType);
}

StateSnapshot::Node* StateSnapshot::MappedNodeFor(void* object, asITypeInfo* staticType) {
  // A state past a few thousand objects is likely as large as what the collector holds:
  // room is made once instead of the map growing step by step.
  constexpr std::size_t kLarge = 4096;
  if (nodesByAddress.Size() == kLarge) {
    asUINT collectable = 0;
    engine->GetGCStatistics(&collectable);
    // Half: the objects that only one reference holds (an object's array, a list's
    // links) never take a place.
    nodesByAddress.Reserve(std::max<std::size_t>(2 * kLarge, collectable / 2));
  }
  bool added = false;
  Node*& slot = nodesByAddress.Slot(object, added);
  if (!added) return slot;
  Node& node = nodes.emplace_back();
  slot = &node;
  return NewNode(node, object, staticType);
}

bool StateSnapshot::OnlyFollowed(void* object, asITypeInfo* staticType) {
  int references = 0;
  asITypeInfo* type = staticType;
  if (staticType->GetFlags() & asOBJ_SCRIPT_OBJECT) {
    auto* scriptObject = static_cast<asIScriptObject*>(object);
    type = scriptObject->GetObjectType();
    references = scriptObject->AddRef() - 1;
    scriptObject->Release();
  } else if (IsScriptArray(staticType)) {
    references = static_cast<CScriptArray*>(object)->GetRefCount();
  } else {
    return false;
  }
  return references == ((type->GetFlags() & asOBJ_GC) ? 2 : 1);
}

StateSnapshot::Node* StateSnapshot::NewNode(Node& node, void* object, asITypeInfo* staticType) {
  node.address = object;
  if (staticType->GetFlags() & asOBJ_SCRIPT_OBJECT) {
    asITypeInfo* type = static_cast<asIScriptObject*>(object)->GetObjectType();
    NoteType(type);
    node.facts = &Facts(type);
    // Objects of other modules' classes are not this reload's: they stay as they are.
    if (oldModule && type->GetModule() == oldModule) {
      node.kind = Node::Kind::kScript;
      storeQueue.push_back(&node);
    } else {
      node.kind = Node::Kind::kKept;
      Hold(object, type);
      ++node.internalReferences;
      node.held = true;
    }
    return &node;
  }
  NoteType(staticType);
  node.facts = &Facts(staticType);
  const bool preserved = PreserverFor(staticType) != nullptr;
  if (!preserved || !IsScriptArray(staticType)) {
    Hold(object, staticType);
    ++node.internalReferences;
    node.held = true;
  }
  if (preserved) {
    node.kind = Node::Kind::kPreserved;
    storeQueue.push_back(&node);
  } else {
    node.kind = Node::Kind::kKept;
  }
  return &node;
}

void StateSnapshot::StoreNodeContent(Node& node) {
  if (node.kind == Node::Kind::kScript) {
    auto* object = static_cast<asIScriptObject*>(node.address);
    asITypeInfo* type = object->GetObjectType();
    if (!node.facts) node.facts = &Facts(type);
    const std::vector<std::string>& names = MemberNames(type, *node.facts);
    const std::size_t count = std::min<std::size_t>(type->GetPropertyCount(), names.size());
    // As many as MemberCount: the names are the class's properties.
    node.members = NewValues(count);
    for (asUINT i = 0; i < count; ++i) {
      int typeId = 0;
      if (type->GetProperty(i, nullptr, &typeId) < 0) continue;
      StoreValue(node.members[i], object->GetAddressOfProperty(i), typeId);
    }
  } else if (node.kind == Node::Kind::kPreserved) {
    CUserType* preserver = PreserverFor(OldType(node));
    node.face = NewFace(preserver);
    try {
      FaceScope storing(*this, storingFace, storingRecord, node.face);
      preserver->Store(storing.Record(), node.address);
    } catch (const std::exception& e) {
      PreserverFailed("save", e);
      node.face->failed = true;
    }
  }
}

void StateSnapshot::DrainStoreQueue() {
  // A queue rather than recursion: a long chain of handles must not exhaust the stack.
  // Taken in order, so that what the next nodes' content points at (which lies anywhere
  // in memory) can be asked for a few steps before it is read; and the copies a reload
  // makes are made in this order, so that the next reload meets them in memory order.
  constexpr std::size_t kObjectAhead = 12, kContentAhead = 6, kElementsAhead = 3;
  while (storeNext < storeQueue.size()) {
    const std::size_t queued = storeQueue.size();
    if (storeNext + kObjectAhead < queued)
      __builtin_prefetch(storeQueue[storeNext + kObjectAhead]->address);
    if (storeNext + kContentAhead < queued) AskForContent(*storeQueue[storeNext + kContentAhead]);
    if (storeNext + kElementsAhead < queued)
      AskForElements(*storeQueue[storeNext + kElementsAhead]);
    Node* node = storeQueue[storeNext++];
    // What was taken goes: the queue holds only what is still to come (a list's walk
    // would otherwise keep a place for every object of the list).
    if (storeNext >= 4096 && storeNext * 2 >= storeQueue.size()) {
      storeQueue.erase(storeQueue.begin(), storeQueue.begin() + static_cast<long>(storeNext));
      storeNext = 0;
    }
    if (node->stored) continue;
    node->stored = true;
    StoreNodeContent(*node);
  }
  storeQueue.clear();
  storeNext = 0;
}

const StateSnapshot::TypeFacts::Layout& StateSnapshot::LayoutOf(asITypeInfo* type,
                                                                TypeFacts& facts) {
  TypeFacts::Layout& layout = facts.layout;
  if (layout.looked) return layout;
  layout.looked = true;
  if (type->GetFlags() & asOBJ_SCRIPT_OBJECT) {
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i) {
      int typeId = 0;
      int offset = 0;
      if (type->GetProperty(i, nullptr, &typeId, nullptr, nullptr, &offset) >= 0 &&
          (typeId & asTYPEID_OBJHANDLE))
        layout.handleOffsets.push_back(offset);
    }
  } else if (IsScriptArray(type) && type->GetSubTypeCount() == 1) {
    layout.handleElements = (type->GetSubTypeId(0) & asTYPEID_OBJHANDLE) != 0;
  }
  return layout;
}

void StateSnapshot::AskForContent(Node& node) {
  if (node.stored || !node.facts) return;
  const TypeFacts::Layout& layout = LayoutOf(OldType(node), *node.facts);
  if (layout.handleElements) {
    __builtin_prefetch(static_cast<CScriptArray*>(node.address)->GetBuffer());
    return;
  }
  for (int offset : layout.handleOffsets)
    if (void* target = *reinterpret_cast<void**>(static_cast<char*>(node.address) + offset))
      nodesByAddress.Prefetch(target);
}

void StateSnapshot::AskForElements(Node& node) {
  if (node.stored || !node.facts || !node.facts->layout.handleElements) return;
  auto* array = static_cast<CScriptArray*>(node.address);
  void* const* elements = static_cast<void* const*>(array->GetBuffer());
  const asUINT size = std::min<asUINT>(array->GetSize(), 8);
  // Each element's reference count is read next, to see whether only this array holds
  // it; a script object's by a reference taken and given back, hence asked for writing.
  for (asUINT i = 0; i < size; ++i)
    if (elements[i]) {
      __builtin_prefetch(elements[i], 1);
      nodesByAddress.Prefetch(elements[i]);
    }
}

const std::string* StateSnapshot::OldName(asITypeInfo* type) { return Facts(type).name; }

StateSnapshot::TypeFacts& StateSnapshot::Facts(asITypeInfo* type) {
  if (type == lastFactsType && lastFacts) return *lastFacts;
  auto slot = typeFacts.try_emplace(type);
  TypeFacts& facts = slot.first->second;
  if (slot.second) {
    auto name = oldNames.try_emplace(type);
    if (name.second) {
      const char* declaration = engine->GetTypeDeclaration(type->GetTypeId(), true);
      name.first->second = declaration ? declaration : "";
    }
    facts.type = type;
    facts.name = &name.first->second;
    facts.plainName = type->GetName() ? type->GetName() : "";
  }
  lastFactsType = type;
  lastFacts = &facts;
  return facts;
}

const std::vector<std::string>& StateSnapshot::MemberNames(asITypeInfo* type, TypeFacts& facts) {
  if (!facts.membersLooked) {
    facts.membersLooked = true;
    const asUINT count = type->GetPropertyCount();
    facts.memberNames.reserve(count);
    for (asUINT i = 0; i < count; ++i) {
      const char* name = nullptr;
      type->GetProperty(i, &name);
      facts.memberNames.emplace_back(name ? name : "");
    }
  }
  return facts.memberNames;
}

void StateSnapshot::NoteOldName(int typeId, asITypeInfo* type) {
  const int id = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
  NamedId& recent = recentNames[id & 7];
  if (recent.id == id && recent.name) return;
  recent = NamedId{id, OldName(type)};
  oldNamesById.try_emplace(id, recent.name);
}

const std::string* StateSnapshot::OldTypeName(int typeId) {
  const int id = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
  NamedId& recent = recentNames[id & 7];
  if (recent.id == id && recent.name) return recent.name;
  const auto found = oldNamesById.find(id);
  if (found == oldNamesById.end()) return nullptr;
  recent = NamedId{id, found->second};
  return recent.name;
}

asITypeInfo* StateSnapshot::TypeById(int typeId) {
  const int id = typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST);
  if (id == lastTypeId && lastTypeById) return lastTypeById;
  auto slot = typesById.try_emplace(id, nullptr);
  if (slot.second) slot.first->second = engine->GetTypeInfoById(id);
  lastTypeId = id;
  lastTypeById = slot.first->second;
  return lastTypeById;
}

CUserType* StateSnapshot::PreserverFor(asITypeInfo* type) {
  if (!type || (type->GetFlags() & asOBJ_SCRIPT_OBJECT)) return nullptr;
  TypeFacts& facts = Facts(type);
  if (facts.preserverLooked) return facts.preserver;
  facts.preserverLooked = true;
  // Names are plain, so "Texture" names both a preserved value type and the library's
  // texture, a reference type without a factory that nothing may copy. Preservers are
  // for value types, templates (the array) and reference types of the global namespace
  // (the dictionary); other reference types stay as they are.
  if ((type->GetFlags() & asOBJ_REF) && !(type->GetFlags() & asOBJ_TEMPLATE) &&
      *type->GetNamespace() != '\0')
    return nullptr;
  const char* name = type->GetName();
  auto slot = preservers.try_emplace(name ? name : "");
  if (slot.second) {
    const auto factory = factories.find(slot.first->first);
    if (factory != factories.end() && factory->second) {
      try {
        slot.first->second.reset(factory->second());
      } catch (const std::exception& e) {
        PreserverFailed("make the preserver of", e);
      }
    }
  }
  facts.preserver = slot.first->second.get();
  return facts.preserver;
}

StateSnapshot::Face* StateSnapshot::NewFace(CUserType* preserver) {
  Face& face = faces.emplace_back();
  face.preserver = preserver;
  return &face;
}

StateSnapshot::Value* StateSnapshot::NewValue() { return &values.emplace_back(); }

StateSnapshot::Value* StateSnapshot::NewValues(std::size_t count) {
  if (count == 0) return nullptr;
  // Blocks start small and double: a small state's reload neither makes nor frees a
  // block large enough for the allocator to map pages for it or to tidy its whole heap
  // when it goes.
  constexpr std::size_t kFirstBlock = 128, kLargestBlock = 4096;
  if (valueBlockUsed + count > valueBlockSize) {
    const std::size_t next =
        valueBlockSize == 0 ? kFirstBlock : std::min(kLargestBlock, valueBlockSize * 2);
    valueBlockSize = std::max(next, count);
    valueBlocks.emplace_back(new Value[valueBlockSize]);
    valueBlockUsed = 0;
  }
  Value* values = valueBlocks.back().get() + valueBlockUsed;
  valueBlockUsed += count;
  return values;
}

StateSnapshot::Value& StateSnapshot::AddElement(Face& face) {
  if (face.count == face.capacity) {
    // Moved to a larger place; the old one is left in its block. Values are plain, and
    // none is pointed at while its record is stored.
    const std::uint32_t capacity = std::max<std::uint32_t>(4, face.capacity * 2);
    Value* elements = NewValues(capacity);
    std::copy(face.elements, face.elements + face.count, elements);
    face.elements = elements;
    face.capacity = capacity;
  }
  return face.elements[face.count++];
}

void StateSnapshot::SetBytes(Value& value, const void* bytes, std::size_t count) {
  value.kind = Value::Kind::kBytes;
  if (count <= sizeof value.small) {
    value.byteCount = static_cast<unsigned char>(count);
    std::memcpy(value.small, bytes, count);
    return;
  }
  value.byteCount = Value::kLargeBytes;
  value.large = &largeBytes.emplace_back(static_cast<const char*>(bytes), count);
}

const char* StateSnapshot::BytesOf(const Value& value) {
  return value.byteCount == Value::kLargeBytes ? value.large->data() : value.small;
}

std::size_t StateSnapshot::ByteCount(const Value& value) {
  return value.byteCount == Value::kLargeBytes ? value.large->size() : value.byteCount;
}

void StateSnapshot::Hold(void* object, asITypeInfo* type) {
  AddRefObject(engine, object, type);
  heldObjects.emplace_back(object, type);
}

void StateSnapshot::Hold(asIScriptFunction* function) {
  function->AddRef();
  heldFunctions.push_back(function);
}

void StateSnapshot::ReserveChildren(CSerializedValue* record, std::size_t count) {
  StateSnapshot* snapshot = active;
  if (!snapshot || !record || record != snapshot->storingRecord) return;
  Face& face = *snapshot->storingFace;
  if (count <= face.capacity || count > UINT32_MAX) return;
  Value* elements = snapshot->NewValues(count);
  std::copy(face.elements, face.elements + face.count, elements);
  face.elements = elements;
  face.capacity = static_cast<std::uint32_t>(count);
}

void StateSnapshot::StoreChild(CSerializedValue* record, void* address, int typeId) {
  StateSnapshot* snapshot = active;
  if (!snapshot || !record || record != snapshot->storingRecord) return;
  // Storing an element never adds to this record (a preserved element has a record of
  // its own), so the reference stays good while it is filled.
  snapshot->StoreValue(snapshot->AddElement(*snapshot->storingFace), address, typeId);
}
