/*
 * Keeps one dictionary value as a type id plus an eight-byte union, and converts it when it is
 * read as another type. Every replacement takes the same path: the new value is built in a
 * separate DictionaryValue, Take moves the old one out, Adopt moves the new one in, and the old
 * one is released as its local goes out of scope. Script code run by a copy or a release therefore
 * never meets a half-written value. Type id 0 with zeroed bytes means empty, and Free then has
 * nothing to release.
 */
#include "script/types/DictionaryValue.h"

#include <cmath>
#include <cstring>
#include <utility>

using namespace AngelScript;

namespace {

bool IsObject(int typeId) { return (typeId & asTYPEID_MASK_OBJECT) != 0; }
bool IsHandle(int typeId) { return (typeId & asTYPEID_OBJHANDLE) != 0; }
// Enum ids lie above the last built-in primitive, double, and carry none of the object bits.
bool IsEnum(int typeId) { return typeId > asTYPEID_DOUBLE && !IsObject(typeId); }
int BaseType(int typeId) { return typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST); }

// Whether script code that native code ran (a copy constructor, an opAssign) raised: the
// exception is the caller's now, and what that code made is not to be used.
bool Raised() {
  asIScriptContext* context = asGetActiveContext();
  return context && context->GetState() == asEXECUTION_EXCEPTION;
}

void Raise(const char* message) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(message);
}

// Double to integer without undefined behaviour: NaN is 0, beyond the range the nearest end.
std::int64_t Whole(double value) {
  if (std::isnan(value)) return 0;
  // The bound is 2^63, which a double holds exactly while INT64_MAX would be rounded. -2^63 itself
  // passes both tests and casts exactly.
  if (value >= 9223372036854775808.0) return INT64_MAX;
  if (value < -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

// Holds a script object (a reference type) while native code copies from it, since the copy
// may run script code that lets go of the original.
class Hold {
 public:
  Hold(asIScriptEngine* owner, void* held, int typeId)
      : engine(owner), object(held), type(owner->GetTypeInfoById(typeId)) {
    // Value types have no reference count, so for them the pointer is nulled and the destructor
    // does nothing.
    if (!object || !type || !(type->GetFlags() & asOBJ_REF)) object = nullptr;
    if (object) engine->AddRefScriptObject(object, type);
  }
  ~Hold() {
    if (object) engine->ReleaseScriptObject(object, type);
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  asIScriptEngine* engine;
  void* object;
  asITypeInfo* type;
};

}  // namespace

DictionaryValue::DictionaryValue(const DictionaryValue& other) : engine(other.engine) {
  integer = 0;
  if (IsObject(other.typeId)) {
    // SetObject expects the address of a variable: for a handle that is where the pointer is
    // stored, for an object the object itself. If the copy raises, the type id stays 0 and this
    // value is empty.
    SetObject(IsHandle(other.typeId) ? static_cast<const void*>(&other.object) : other.object,
              other.typeId);
  } else {
    integer = other.integer;
    typeId = other.typeId;
  }
}

DictionaryValue::DictionaryValue(DictionaryValue&& other) noexcept : engine(other.engine) {
  // Copying `integer` carries all eight bytes, whichever union member is in use. Clearing the
  // source's type id keeps its destructor from releasing the object a second time.
  integer = other.integer;
  typeId = other.typeId;
  other.typeId = 0;
  other.integer = 0;
}

DictionaryValue DictionaryValue::Take() { return DictionaryValue(std::move(*this)); }

void DictionaryValue::Adopt(DictionaryValue&& source) {
  // Whatever was held here is overwritten without a release, which is why callers Take first.
  engine = source.engine;
  integer = source.integer;
  typeId = source.typeId;
  source.typeId = 0;
  source.integer = 0;
}

void DictionaryValue::Free() {
  if (!IsObject(typeId) || !object) {
    typeId = 0;
    integer = 0;
    return;
  }
  // Emptied first: the release may run a destructor that reaches this value again.
  void* held = object;
  asITypeInfo* type = engine->GetTypeInfoById(typeId);
  typeId = 0;
  object = nullptr;
  if (type) engine->ReleaseScriptObject(held, type);
}

void DictionaryValue::SetObject(const void* value, int newTypeId) {
  asITypeInfo* type = engine->GetTypeInfoById(newTypeId);
  if (!type) return;
  if (IsHandle(newTypeId)) {
    object = *static_cast<void* const*>(value);
    if (object) engine->AddRefScriptObject(object, type);
    // A null handle keeps its type id too, so it stays distinct from an empty value.
    typeId = newTypeId;
    return;
  }
  Hold hold(engine, const_cast<void*>(value), newTypeId);
  void* copy = engine->CreateScriptObjectCopy(const_cast<void*>(value), type);
  if (copy && Raised()) {
    engine->ReleaseScriptObject(copy, type);
    return;
  }
  if (!copy) {
    Raise("Cannot create copy of object");
    return;
  }
  object = copy;
  typeId = newTypeId;
}

void DictionaryValue::Set(const void* value, int newTypeId) {
  // `value` may point into what this value holds, as Address() gives out such pointers, so the old
  // content stays untouched until the copy is done.
  DictionaryValue fresh(engine);
  if (IsObject(newTypeId)) {
    fresh.SetObject(value, newTypeId);
  } else {
    // Narrow types fill only the first bytes; the rest must be zero. Nothing is widened: the value
    // keeps the type id it came with.
    fresh.integer = 0;
    const int size = engine->GetSizeOfPrimitiveType(newTypeId);
    if (size > 0) std::memcpy(&fresh.integer, value, static_cast<std::size_t>(size));
    fresh.typeId = newTypeId;
  }
  // A copy that raised leaves the old value.
  if (IsObject(newTypeId) && !IsHandle(newTypeId) && fresh.typeId == 0) return;
  DictionaryValue old = Take();  // let go of at the end, once the new value is in place
  Adopt(std::move(fresh));
}

void DictionaryValue::SetInt(std::int64_t value) { Set(&value, asTYPEID_INT64); }
void DictionaryValue::SetDouble(double value) { Set(&value, asTYPEID_DOUBLE); }

void DictionaryValue::Assign(const DictionaryValue& other) {
  if (&other == this) return;
  // `other` may be reachable only through the object held here, so it is copied before that object
  // can be let go.
  DictionaryValue copy(other);
  DictionaryValue old = Take();
  Adopt(std::move(copy));
}

void* DictionaryValue::Address() {
  if (IsHandle(typeId)) return &object;
  if (IsObject(typeId)) return object;
  return &integer;
}

bool DictionaryValue::Get(void* out, int outTypeId) const {
  if (IsHandle(outTypeId)) {
    // A handle from a stored handle or object of a compatible type.
    if (!IsObject(typeId)) return false;
    if ((typeId & asTYPEID_HANDLETOCONST) && !(outTypeId & asTYPEID_HANDLETOCONST)) return false;
    // The cast's outcome is not in the return value: with incompatible types the result is still
    // true and the handle written is null.
    engine->RefCastObject(object, engine->GetTypeInfoById(typeId),
                          engine->GetTypeInfoById(outTypeId), static_cast<void**>(out));
    return true;
  }
  if (IsObject(outTypeId)) {
    // Only the exact type matches, with the handle bits taken off the stored id, so a stored
    // handle can also fill an object variable. A null handle cannot.
    if (!IsObject(typeId) || BaseType(typeId) != outTypeId || !object) return false;
    void* source = object;
    Hold hold(engine, source, typeId);
    engine->AssignScriptObject(out, source, engine->GetTypeInfoById(outTypeId));
    return true;
  }
  if (typeId == outTypeId) {
    const int size = engine->GetSizeOfPrimitiveType(outTypeId);
    if (size > 0) std::memcpy(out, &integer, static_cast<std::size_t>(size));
    return true;
  }
  // Numbers are kept as int64 or double; bool and enumerations as their own bytes.
  bool flag = false;
  std::int32_t enumValue = 0;
  // Both are read whatever the type, but used only once the type id matches.
  std::memcpy(&flag, &integer, sizeof flag);
  std::memcpy(&enumValue, &integer, sizeof enumValue);
  if (outTypeId == asTYPEID_DOUBLE) {
    double& result = *static_cast<double*>(out);
    if (typeId == asTYPEID_INT64) {
      result = static_cast<double>(integer);
    } else if (typeId == asTYPEID_BOOL) {
      result = flag ? 1.0 : 0.0;
    } else if (IsEnum(typeId)) {
      result = enumValue;
    } else {
      result = 0;
      return false;
    }
    return true;
  }
  // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. One enum type converts to
  // another here, and a failed conversion still writes 0.
  if (outTypeId == asTYPEID_INT64 || IsEnum(outTypeId)) {
    std::int64_t result = 0;
    bool converted = true;
    if (typeId == asTYPEID_DOUBLE) {
      result = Whole(number);
    } else if (typeId == asTYPEID_INT64) {
      result = integer;
    } else if (typeId == asTYPEID_BOOL) {
      result = flag ? 1 : 0;
    } else if (IsEnum(typeId)) {
      result = enumValue;
    } else {
      converted = false;
    }
    // An enum variable has four bytes, so writing eight would overrun it.
    if (outTypeId == asTYPEID_INT64)
      *static_cast<std::int64_t*>(out) = result;
    else
      *static_cast<std::int32_t*>(out) = static_cast<std::int32_t>(result);
    return converted;
  }
  if (outTypeId == asTYPEID_BOOL) {
    bool& result = *static_cast<bool*>(out);
    if (IsObject(typeId)) {
      result = IsHandle(typeId) ? object != nullptr : true;
    } else {
      std::int64_t zero = 0;
      const int size = engine->GetSizeOfPrimitiveType(typeId);
      // Any non-zero byte counts as true: 0.5 is true here although it reads as 0 when asked for
      // as an int64. An empty value gives false.
      result = size > 0 && std::memcmp(&integer, &zero, static_cast<std::size_t>(size)) != 0;
    }
    return true;
  }
  // Other primitives, such as int32 or float, can be read only under the very type id they were
  // stored with.
  return false;
}

void DictionaryValue::EnumReferences(asIScriptEngine* gcEngine) {
  if (!IsObject(typeId) || !object) return;
  asITypeInfo* type = gcEngine->GetTypeInfoById(typeId);
  if (!type) return;
  // Counted objects are reported themselves. A value-type copy has no count of its own, so the
  // references inside it are reported instead.
  if (IsHandle(typeId) || (type->GetFlags() & asOBJ_REF))
    gcEngine->GCEnumCallback(object);
  else if (type->GetFlags() & asOBJ_GC)
    gcEngine->ForwardGCEnumReferences(object, type);
  gcEngine->GCEnumCallback(type);
}
