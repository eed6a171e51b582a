#include "script/reload/ChainBreaker.h"

#include "script/reload/ObjectReferences.h"

using namespace AngelScript;

namespace {

bool IsScriptClass(asITypeInfo* type) { return type->GetFlags() & asOBJ_SCRIPT_OBJECT; }

}  // namespace

ChainBreaker::~ChainBreaker() {
  asITypeInfo* previous = nullptr;
  const std::vector<std::pair<int, asITypeInfo*>>* handlesOfPrevious = nullptr;
  for (const auto& [object, type] : held) {
    if (!IsScriptClass(type)) {
      static_cast<CScriptArray*>(object)->ReleaseAllHandles(engine);
      continue;
    }
    if (type != previous) {
      previous = type;
      handlesOfPrevious = &HandlesOf(type);
    }
    for (const auto& [offset, handleType] : *handlesOfPrevious) {
      void** slot = reinterpret_cast<void**>(static_cast<char*>(object) + offset);
      if (void* target = *slot) {
        *slot = nullptr;
        ReleaseObject(engine, target, handleType);
      }
    }
  }
  // Only now: an object the collector does not know dies with its last reference.
  for (const auto& [object, type] : held)
    if (!(type->GetFlags() & asOBJ_GC)) ReleaseObject(engine, object, type);
}

bool ChainBreaker::HasScriptDestructor(asITypeInfo* type) {
  auto slot = destructors.try_emplace(type, false);
  if (slot.second) {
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

bool ChainBreaker::Takes(asITypeInfo* type) {
  if (!type) return false;
  if (type == lastType) return lastTakes;
  lastType = type;
  lastTakes = IsScriptClass(type) ? !HasScriptDestructor(type) : IsScriptArray(type);
  return lastTakes;
}

void ChainBreaker::Add(void* object, asITypeInfo* type) {
  if (!object || !Takes(type)) return;
  // The collector holds one reference to each object it knows until its pass: only the
  // others need the breaker's.
  if (!(type->GetFlags() & asOBJ_GC)) AddRefObject(engine, object, type);
  held.emplace_back(object, type);
}

const std::vector<std::pair<int, asITypeInfo*>>& ChainBreaker::HandlesOf(asITypeInfo* type) {
  auto slot = handles.try_emplace(type);
  if (slot.second && IsScriptClass(type)) {
    for (asUINT i = 0; i < type->GetPropertyCount(); ++i) {
      int typeId = 0;
      int offset = 0;
      if (type->GetProperty(i, nullptr, &typeId, nullptr, nullptr, &offset) < 0) continue;
      if (!(typeId & asTYPEID_OBJHANDLE)) continue;
      asITypeInfo* handleType = engine->GetTypeInfoById(typeId);
      if (handleType && !(handleType->GetFlags() & asOBJ_FUNCDEF))
        slot.first->second.emplace_back(offset, handleType);
    }
  }
  return slot.first->second;
}

bool ChainBreaker::BreakEverything(asIScriptEngine* engine) {
  ChainBreaker breaker(engine);
  std::vector<std::pair<void*, asITypeInfo*>> objects;
  void* object = nullptr;
  asITypeInfo* type = nullptr;
  for (asUINT i = 0; engine->GetObjectInGC(i, nullptr, &object, &type) >= 0; ++i) {
    if (type && IsScriptClass(type) && breaker.HasScriptDestructor(type)) return false;
    objects.emplace_back(object, type);
  }
  for (const auto& [o, t] : objects) breaker.Add(o, t);
  return true;
}
