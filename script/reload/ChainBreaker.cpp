/*
 * Cuts the links between garbage objects by nulling the handles they hold and releasing what those
 * pointed at. Objects come in through Add and are broken in the destructor, or the caller keeps
 * the list and uses Hold, Break and LetGo. Both ways rest on Takes, which accepts or refuses a
 * type and leaves its layout in lastLayout for the code right after it. Layouts and destructor
 * checks are worked out once per type and kept in maps.
 */
#include "script/reload/ChainBreaker.h"

#include "script/reload/ObjectReferences.h"

using namespace AngelScript;

namespace {

bool IsScriptClass(asITypeInfo* type) { return type->GetFlags() & asOBJ_SCRIPT_OBJECT; }

}  // namespace

ChainBreaker::~ChainBreaker() {
  // The objects lie anywhere in memory, and so do those they point at: each is asked
  // for some steps before it is broken, and what it points at in the steps between.
  constexpr std::size_t kObjectAhead = 12, kTargetsAhead = 6, kElementTargetsAhead = 3;
  const std::size_t count = held.size();
  for (std::size_t i = 0; i < count; ++i) {
    // At i = 0 this asks for object 12, reads the handles of object 6 and the array elements of
    // object 3, then breaks object 0. Each stage reads memory that an earlier one asked for; the
    // first few objects miss some stages, which costs only time.
    if (i + kObjectAhead < count) __builtin_prefetch(held[i + kObjectAhead].object);
    if (i + kTargetsAhead < count) AskForTargets(held[i + kTargetsAhead]);
    if (i + kElementTargetsAhead < count) AskForElementTargets(held[i + kElementTargetsAhead]);
    Break(held[i]);
  }
  // Only now: an object the collector does not know dies with its last reference.
  for (const Held& h : held)
    if (!(h.type->GetFlags() & asOBJ_GC)) ReleaseObject(engine, h.object, h.type);
}

void ChainBreaker::AskForTargets(const Held& h) {
  if (h.layout->script) {
    for (const auto& handle : h.layout->handles)
      if (void* target = *reinterpret_cast<void**>(static_cast<char*>(h.object) + handle.first))
        __builtin_prefetch(target);
  } else if (h.layout->elementHandleType) {
    // The buffer has to be asked for first, because AskForElementTargets reads the elements out of
    // it.
    __builtin_prefetch(static_cast<CScriptArray*>(h.object)->GetBuffer());
  }
}

void ChainBreaker::AskForElementTargets(const Held& h) {
  if (h.layout->script || !h.layout->elementHandleType) return;
  auto* array = static_cast<CScriptArray*>(h.object);
  void* const* elements = static_cast<void* const*>(array->GetBuffer());
  const asUINT size = array->GetSize();
  for (asUINT i = 0; i < size && i < 4; ++i)
    if (elements[i]) __builtin_prefetch(elements[i]);
}

void ChainBreaker::Break(const Held& h) {
  if (h.layout->script) {
    for (const auto& [offset, handleType] : h.layout->handles) {
      void** slot = reinterpret_cast<void**>(static_cast<char*>(h.object) + offset);
      // The slot is emptied before the release, which may destroy the target and run further code;
      // the object's own destructor then finds null and does not release the handle twice.
      if (void* target = *slot) {
        *slot = nullptr;
        ReleaseObject(engine, target, handleType);
      }
    }
    return;
  }
  auto* array = static_cast<CScriptArray*>(h.object);
  if (!h.layout->elementHandleType) {
    // Arrays of function handles come this way too, since LayoutOf leaves their element type null.
    array->ReleaseAllHandles(engine);
    return;
  }
  // Handles are let go of in place: the array is garbage, and only its own destructor
  // will look at them again.
  void** elements = static_cast<void**>(array->GetBuffer());
  const asUINT size = array->GetSize();
  for (asUINT i = 0; i < size; ++i) {
    if (void* target = elements[i]) {
      elements[i] = nullptr;
      ReleaseObject(engine, target, h.layout->elementHandleType);
    }
  }
}

// True obliges the caller to call LetGo later; after false there is nothing to undo. A reference
// is taken only for types without the collector flag, and LetGo tests the same flag, so the two
// balance.
bool ChainBreaker::Hold(void* object, asITypeInfo* type) {
  if (!object || !Takes(type)) return false;
  if (!(type->GetFlags() & asOBJ_GC)) AddRefObject(engine, object, type);
  return true;
}

void ChainBreaker::AskAhead(void* object, asITypeInfo* type) {
  if (!Takes(type)) return;
  const Held h{object, type, lastLayout};
  AskForTargets(h);
  AskForElementTargets(h);
}

// Takes is asked again rather than relying on lastLayout, which an AskAhead for an object of
// another type may have changed since.
void ChainBreaker::Break(void* object, asITypeInfo* type) {
  if (Takes(type)) Break(Held{object, type, lastLayout});
}

// Does not ask Takes, so it must be given only objects for which Hold returned true; for others it
// could drop a reference that was never added.
void ChainBreaker::LetGo(void* object, asITypeInfo* type) {
  if (!(type->GetFlags() & asOBJ_GC)) ReleaseObject(engine, object, type);
}

bool ChainBreaker::HasScriptDestructor(asITypeInfo* type) {
  auto slot = destructors.try_emplace(type, false);
  if (slot.second) {
    // A destructor anywhere up the inheritance chain counts, and the walk stops at the first one
    // found.
    for (asITypeInfo* t = type; t && !slot.first->second; t = t->GetBaseType()) {
      for (asUINT i = 0; i < t->GetBehaviourCount(); ++i) {
        asEBehaviours behaviour;
        if (t->GetBehaviourByIndex(i, &behaviour) && behaviour == asBEHAVE_DESTRUCT)
          slot.first->second = true;
      }
    }
  }
  return slot.first->second;
}

// Recognised by its address, not its contents: a script class without handles has an equally empty
// layout and is still taken. Find returns null for a type not in the cache, so a refusal needs a
// value of its own.
const ChainBreaker::Layout ChainBreaker::kRefused{};

bool ChainBreaker::Takes(asITypeInfo* type) {
  if (!type) return false;
  const Layout* layout = recentTypes.Find(type);
  if (!layout) {
    const bool taken = IsScriptClass(type) ? !HasScriptDestructor(type) : IsScriptArray(type);
    // The cache and the held entries keep pointers into the layouts map, which stay valid as it
    // grows because an unordered_map does not move its elements.
    layout = recentTypes.Keep(type, taken ? &LayoutOf(type) : &kRefused);
  }
  const bool takes = layout != &kRefused;
  lastLayout = takes ? layout : nullptr;
  return takes;
}

void ChainBreaker::Add(void* object, asITypeInfo* type) {
  if (!object || !Takes(type)) return;
  // The collector holds one reference to each object it knows until its pass: only the
  // others need the breaker's.
  if (!(type->GetFlags() & asOBJ_GC)) AddRefObject(engine, object, type);
  held.push_back(Held{object, type, lastLayout});
}

const ChainBreaker::Layout& ChainBreaker::LayoutOf(asITypeInfo* type) {
  auto slot = layouts.try_emplace(type);
  Layout& layout = slot.first->second;
  if (!slot.second) return layout;
  layout.script = IsScriptClass(type);
  if (layout.script) {
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i) {
      int typeId = 0;
      int offset = 0;
      if (type->GetProperty(i, nullptr, &typeId, nullptr, nullptr, &offset) < 0) continue;
      // Only handles are recorded: a class with an int and a Node@ at offset 24 gets the single
      // entry (24, Node). Function handles are skipped below and stay with the object until it is
      // destroyed.
      if (!(typeId & asTYPEID_OBJHANDLE)) continue;
      asITypeInfo* handleType = engine->GetTypeInfoById(typeId);
      if (handleType && !(handleType->GetFlags() & asOBJ_FUNCDEF))
        layout.handles.emplace_back(offset, handleType);
    }
  } else if (type->GetSubTypeCount() == 1 && (type->GetSubTypeId(0) & asTYPEID_OBJHANDLE)) {
    // array<Node@> records Node here, while array<int> and array<Node> keep a null element type.
    asITypeInfo* elementType = type->GetSubType(0);
    if (elementType && !(elementType->GetFlags() & asOBJ_FUNCDEF))
      layout.elementHandleType = elementType;
  }
  return layout;
}

bool ChainBreaker::BreakEverything(asIScriptEngine* engine) {
  ChainBreaker breaker(engine);
  std::vector<std::pair<void*, asITypeInfo*>> objects;
  void* object = nullptr;
  asITypeInfo* type = nullptr;
  for (asUINT i = 0; engine->GetObjectInGC(i, nullptr, &object, &type) >= 0; ++i) {
    // The list is completed before the first Add, so this return leaves a breaker that holds
    // nothing and whose destructor changes nothing.
    if (type && IsScriptClass(type) && breaker.HasScriptDestructor(type)) return false;
    objects.emplace_back(object, type);
  }
  // Nothing is broken yet in this loop; that happens when the breaker goes out of scope on return.
  for (const auto& [o, t] : objects) breaker.Add(o, t);
  return true;
}
