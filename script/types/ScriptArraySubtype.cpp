// Which subtypes an array accepts, whether it is garbage collected, and the cleanup of the
// cache CScriptArray keeps per array type. These follow the SDK's array add-on, whose
// rules were learnt by instantiating the same subtypes in both (tests/script/
// array_type_test.cpp keeps them equal).

#include "script/types/ScriptArraySubtype.h"

#include <scriptarray.h>

using namespace AngelScript;

namespace {

// The user-data key under which CScriptArray stores its per-type cache (comparison and
// equality functions), found on a live engine: after an array<T> of a class type is
// made, this is the only key holding a pointer on the type. The block comes from the
// array's memory functions, which RegisterArray pins to the engine's (asAllocMem).
constexpr asPWORD kArrayCacheKey = 1000;

bool HasDefaultConstructor(asITypeInfo* subtype) {
  for (asUINT n = 0; n < subtype->GetBehaviourCount(); ++n) {
    asEBehaviours behaviour;
    asIScriptFunction* function = subtype->GetBehaviourByIndex(n, &behaviour);
    if (behaviour == asBEHAVE_CONSTRUCT && function->GetParamCount() == 0) return true;
  }
  return false;
}

bool HasDefaultFactory(asITypeInfo* subtype) {
  for (asUINT n = 0; n < subtype->GetFactoryCount(); ++n)
    if (subtype->GetFactoryByIndex(n)->GetParamCount() == 0) return true;
  return false;
}

bool Refuse(asITypeInfo* type, const char* message) {
  type->GetEngine()->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, message);
  return false;
}

// Elements held by value: the array must be able to make them without arguments.
bool AcceptObject(asITypeInfo* type, asITypeInfo* subtype, bool& dontGarbageCollect) {
  const asQWORD flags = subtype->GetFlags();
  if ((flags & asOBJ_VALUE) && !(flags & asOBJ_POD)) {
    if (!HasDefaultConstructor(subtype))
      return Refuse(type, "The subtype has no default constructor");
  } else if (flags & asOBJ_REF) {
    // Without value assignment for reference types, elements could never be set.
    const bool assignable =
        !type->GetEngine()->GetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE);
    if (!assignable || !HasDefaultFactory(subtype))
      return Refuse(type, "The subtype has no default factory");
  }
  if (!(flags & asOBJ_GC)) dontGarbageCollect = true;
  return true;
}

// Handles can only close a cycle through a type that is itself collected, or through a
// script class a collected class may derive from.
void DecideHandleCollection(asITypeInfo* subtype, bool& dontGarbageCollect) {
  const asQWORD flags = subtype->GetFlags();
  if (flags & asOBJ_GC) return;
  if (!(flags & asOBJ_SCRIPT_OBJECT) || (flags & asOBJ_NOINHERIT)) dontGarbageCollect = true;
}

void CleanupCache(asITypeInfo* type) {
  // The cache holds plain pointers (no references), so freeing the block is all there is.
  if (void* cache = type->GetUserData(kArrayCacheKey)) asFreeMem(cache);
}

}  // namespace

namespace array_internal {

bool TemplateCallback(asITypeInfo* type, bool& dontGarbageCollect) {
  const int typeId = type->GetSubTypeId();
  if (typeId == asTYPEID_VOID) return false;
  asITypeInfo* subtype = type->GetEngine()->GetTypeInfoById(typeId);
  if (typeId & asTYPEID_OBJHANDLE) {
    DecideHandleCollection(subtype, dontGarbageCollect);
    return true;
  }
  if (typeId & asTYPEID_MASK_OBJECT) return AcceptObject(type, subtype, dontGarbageCollect);
  dontGarbageCollect = true;  // primitives and enums cannot form cycles
  return true;
}

void InstallCacheCleanup(asIScriptEngine* engine) {
  engine->SetTypeInfoUserDataCleanupCallback(CleanupCache, kArrayCacheKey);
}

}  // namespace array_internal
