// The saving half of the state snapshot: the old module's globals and the objects they
// reach go into the saved graph.

#include "script/reload/StoreWalk.h"

#include <algorithm>

#include "script/reload/ObjectReferences.h"

using namespace AngelScript;

namespace reload_state {

StoreWalk::StoreWalk(asIScriptEngine* scriptEngine, SavedGraph& savedGraph, TypeTable& typeTable,
                     PreserverRecords& preserverRecords)
    : engine(scriptEngine), graph(savedGraph), types(typeTable), records(preserverRecords) {}

void StoreWalk::AddExtraObject(asIScriptObject* object) {
  // Always in the map: its copy is looked up by it.
  if (object) graph.extras.push_back(MappedNodeFor(object, object->GetObjectType()));
}

void StoreWalk::Store(asIScriptModule* module) {
  PreserverRecords::ActiveScope active(records);
  graph.module = module;
  // Extra objects were added before the module was known: they are this reload's.
  for (Node* node : graph.extras) {
    if (node->kind == Node::Kind::kKept) {
      node->kind = Node::Kind::kScript;
      storeQueue.push_back(node);
    }
  }
  const asUINT count = module->GetGlobalVarCount();
  graph.globals.reserve(count);
  for (asUINT i = 0; i < count; ++i) {
    const char* name = nullptr;
    const char* nameSpace = nullptr;
    int typeId = 0;
    bool isConst = false;
    if (module->GetGlobalVar(i, &name, &nameSpace, &typeId, &isConst) < 0) continue;
    SavedGraph::Global global{name ? name : "", nameSpace ? nameSpace : "", graph.NewValue(),
                              isConst};
    StoreValue(*global.value, module->GetAddressOfGlobalVar(i), typeId);
    graph.globals.push_back(std::move(global));
    DrainStoreQueue();
  }
  DrainStoreQueue();
  // The walk is done: only the extras are looked up by address from here on (their
  // copies), and the queue is empty. A large state's map and queue are tens of
  // megabytes that the restore can use.
  std::vector<Node*>().swap(storeQueue);
  AddressMap<Node> extrasByAddress;
  for (Node* node : graph.extras) {
    bool added = false;
    extrasByAddress.Slot(node->address, added) = node;
  }
  std::swap(graph.nodesByAddress, extrasByAddress);
}

void StoreWalk::StoreValue(Value& value, void* address, int typeId) {
  value.typeId = typeId;
  if (!address) return;

  if (typeId & asTYPEID_OBJHANDLE) {
    asITypeInfo* type = types.TypeById(typeId);
    if (!type) return;
    types.NoteOldName(typeId, type);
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
      asITypeInfo* type = types.TypeById(typeId);
      if (!type) return;
      types.NoteOldName(typeId, type);
    }
    const int size = engine->GetSizeOfPrimitiveType(typeId);
    if (size <= 0) return;
    graph.SetBytes(value, address, static_cast<std::size_t>(size));
    return;
  }

  asITypeInfo* type = types.TypeById(typeId);
  if (!type) return;
  types.NoteOldName(typeId, type);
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
  if (CUserType* preserver = types.PreserverFor(type)) {
    value.kind = Value::Kind::kPreserved;
    value.preserved = graph.NewPreservedData(preserver);
    records.Store(*value.preserved, address);
    return;
  }
  if (type->GetFlags() & asOBJ_POD) {
    graph.SetBytes(value, address, type->GetSize());
    return;
  }
  value.kind = Value::Kind::kUnrestorable;
}

void StoreWalk::StoreFunction(Value& value, asIScriptFunction* function) {
  value.kind = Value::Kind::kFunction;
  if (!function) return;
  ++graph.functionHandles;
  graph.collectable = true;  // functions and delegates are the collector's too
  if (function->GetFuncType() == asFUNC_DELEGATE) {
    asIScriptFunction* method = function->GetDelegateFunction();
    void* object = function->GetDelegateObject();
    asITypeInfo* objectType = function->GetDelegateObjectType();
    if (!method || !object || !objectType) return;
    // Always in the map: however many handles hold the delegate, it holds its object
    // once.
    Node* node = MappedNodeFor(object, objectType);
    value.isDelegate = true;
    value.delegate =
        graph.NewDelegate(node, graph.NewDeclaration(method->GetDeclaration(false, false, false)));
    graph.functionTargets.push_back(node);
    graph.Hold(function);
    return;
  }
  if (function->GetModule() && function->GetModule() == graph.module) {
    value.functionDeclaration = graph.NewDeclaration(function->GetDeclaration(true, true, false));
    value.functionOfModule = true;
    return;
  }
  graph.Hold(function);
  value.function = function;
}

Node* StoreWalk::NodeFor(void* object, asITypeInfo* staticType) {
  // An object that nothing but the reference followed here holds (and the collector its
  // own) can be reached by no other path: it needs no place in the map, and a long
  // list or tree costs no look-up per object in a map that no cache holds.
  if (OnlyFollowed(object, staticType)) return NewNode(graph.AddNode(), object, staticType);
  return MappedNodeFor(object, staticType);
}

Node* StoreWalk::MappedNodeFor(void* object, asITypeInfo* staticType) {
  // A state past a few thousand objects is likely as large as what the collector holds:
  // room is made once instead of the map growing step by step.
  constexpr std::size_t kLarge = 4096;
  if (graph.nodesByAddress.Size() == kLarge) {
    asUINT collectable = 0;
    engine->GetGCStatistics(&collectable);
    // Half: the objects that only one reference holds (an object's array, a list's
    // links) never take a place.
    graph.nodesByAddress.Reserve(std::max<std::size_t>(2 * kLarge, collectable / 2));
  }
  bool added = false;
  Node*& slot = graph.nodesByAddress.Slot(object, added);
  if (!added) return slot;
  Node& node = graph.AddNode();
  slot = &node;
  return NewNode(node, object, staticType);
}

bool StoreWalk::OnlyFollowed(void* object, asITypeInfo* staticType) {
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

Node* StoreWalk::NewNode(Node& node, void* object, asITypeInfo* staticType) {
  node.address = object;
  if (staticType->GetFlags() & asOBJ_SCRIPT_OBJECT) {
    asITypeInfo* type = static_cast<asIScriptObject*>(object)->GetObjectType();
    graph.NoteType(type);
    node.facts = &types.Facts(type);
    // Objects of other modules' classes are not this reload's: they stay as they are.
    if (graph.module && type->GetModule() == graph.module) {
      node.kind = Node::Kind::kScript;
      storeQueue.push_back(&node);
    } else {
      node.kind = Node::Kind::kKept;
      graph.Hold(object, type);
      ++node.internalReferences;
      node.held = true;
    }
    return &node;
  }
  graph.NoteType(staticType);
  node.facts = &types.Facts(staticType);
  const bool preserved = types.PreserverFor(staticType) != nullptr;
  if (!preserved || !IsScriptArray(staticType)) {
    graph.Hold(object, staticType);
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

void StoreWalk::StoreNodeContent(Node& node) {
  if (node.kind == Node::Kind::kScript) {
    auto* object = static_cast<asIScriptObject*>(node.address);
    asITypeInfo* type = object->GetObjectType();
    if (!node.facts) node.facts = &types.Facts(type);
    const std::vector<std::string>& names = types.MemberNames(type, *node.facts);
    const std::size_t count = std::min<std::size_t>(type->GetPropertyCount(), names.size());
    // As many as MemberCount: the names are the class's properties.
    node.members = graph.NewValues(count);
    for (asUINT i = 0; i < count; ++i) {
      int typeId = 0;
      if (type->GetProperty(i, nullptr, &typeId) < 0) continue;
      StoreValue(node.members[i], object->GetAddressOfProperty(i), typeId);
    }
  } else if (node.kind == Node::Kind::kPreserved) {
    CUserType* preserver = types.PreserverFor(OldType(node));
    node.preserved = graph.NewPreservedData(preserver);
    records.Store(*node.preserved, node.address);
  }
}

void StoreWalk::DrainStoreQueue() {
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

void StoreWalk::AskForContent(Node& node) {
  if (node.stored || !node.facts) return;
  const TypeFacts::Layout& layout = types.LayoutOf(OldType(node), *node.facts);
  if (layout.handleElements) {
    __builtin_prefetch(static_cast<CScriptArray*>(node.address)->GetBuffer());
    return;
  }
  for (int offset : layout.handleOffsets)
    if (void* target = *reinterpret_cast<void**>(static_cast<char*>(node.address) + offset))
      graph.nodesByAddress.Prefetch(target);
}

void StoreWalk::AskForElements(Node& node) {
  if (node.stored || !node.facts || !node.facts->layout.handleElements) return;
  auto* array = static_cast<CScriptArray*>(node.address);
  void* const* elements = static_cast<void* const*>(array->GetBuffer());
  const asUINT size = std::min<asUINT>(array->GetSize(), 8);
  // Each element's reference count is read next, to see whether only this array holds
  // it; a script object's by a reference taken and given back, hence asked for writing.
  for (asUINT i = 0; i < size; ++i)
    if (elements[i]) {
      __builtin_prefetch(elements[i], 1);
      graph.nodesByAddress.Prefetch(elements[i]);
    }
}

}  // namespace reload_state
