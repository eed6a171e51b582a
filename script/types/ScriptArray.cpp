#include "script/types/ScriptArray.h"

#include <scriptarray.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/types/ScriptArraySubtype.h"

using namespace AngelScript;

namespace {

const char* const kBusyMessage = "Cannot change an array while it is sorted or searched";
const char* const kOutOfBounds = "Index out of bounds";

void Raise(const char* message) {
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(message);
}

// The arrays this thread is sorting or searching, innermost last; one entry per running
// operation (an array compared with itself is in twice). Empty almost always, so the
// check in every changing method is one comparison.
struct BusyEntry {
  const CScriptArray* array;
  bool refused;  // a change to the array was refused while the operation ran
};
thread_local std::vector<BusyEntry> busy;

bool IsBusy(const CScriptArray* array) {
  if (busy.empty()) return false;
  return std::any_of(busy.begin(), busy.end(),
                     [array](const BusyEntry& entry) { return entry.array == array; });
}

// True (with the exception raised) when the array may not change now.
bool RefuseIfBusy(const CScriptArray* array) {
  if (!IsBusy(array)) return false;
  for (BusyEntry& entry : busy)
    if (entry.array == array) entry.refused = true;
  Raise(kBusyMessage);
  return true;
}

// Marks an array busy for one sort or search and holds a reference to it, so a callback
// that drops the script's last handle cannot free it under the operation. A change refused
// meanwhile is raised again in the caller: the callback's own exception ends only the
// callback, which the operation treats like any other failed comparison.
class BusyScope {
 public:
  explicit BusyScope(const CScriptArray* busyArray) : array(busyArray) {
    array->AddRef();  // released in the destructor
    busy.push_back({array, false});
  }
  ~BusyScope() {
    auto entry = std::find_if(busy.rbegin(), busy.rend(),
                              [this](const BusyEntry& e) { return e.array == array; });
    const bool refused = entry->refused;
    busy.erase(std::next(entry).base());
    if (refused) Raise(kBusyMessage);
    array->Release();
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  const CScriptArray* array;
};

// --- factories ---------------------------------------------------------------------------

// A constructor that raised an exception (too large a size) leaves a half-made array: the
// script must get null, or its catch handler trips over the returned object.
CScriptArray* Made(CScriptArray* array) {
  asIScriptContext* context = asGetActiveContext();
  if (array && context && context->GetState() == asEXECUTION_EXCEPTION) {
    array->Release();
    return nullptr;
  }
  return array;
}

CScriptArray* Factory(asITypeInfo* type) { return Made(CScriptArray::Create(type)); }

CScriptArray* FactoryLength(asITypeInfo* type, asUINT length) {
  return Made(CScriptArray::Create(type, length));
}

CScriptArray* FactoryFilled(asITypeInfo* type, asUINT length, void* value) {
  return Made(CScriptArray::Create(type, length, value));
}

CScriptArray* ListFactory(asITypeInfo* type, void* list) {
  return Made(CScriptArray::Create(type, list));
}

// --- assignment --------------------------------------------------------------------------

CScriptArray& Assign(const CScriptArray& other, CScriptArray* self) {
  if (!RefuseIfBusy(self)) *self = other;
  return *self;
}

// --- changing the size -------------------------------------------------------------------

void InsertAt(asUINT index, void* value, CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->InsertAt(index, value);
}

void InsertArrayAt(asUINT index, const CScriptArray& other, CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->InsertAt(index, other);
}

void InsertLast(void* value, CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->InsertLast(value);
}

void RemoveAt(asUINT index, CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->RemoveAt(index);
}

void RemoveLast(CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->RemoveLast();
}

// Nothing for an empty range, out of bounds for a start past the end, and a count reaching
// past the end is cut there; the count is compared with the room left, never summed.
void RemoveRange(asUINT start, asUINT count, CScriptArray* self) {
  if (count == 0 || RefuseIfBusy(self)) return;
  const asUINT size = self->GetSize();
  if (start > size) return Raise(kOutOfBounds);
  self->RemoveRange(start, std::min(count, size - start));
}

void Reserve(asUINT length, CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->Reserve(length);
}

void Resize(asUINT length, CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->Resize(length);
}

// --- ordering ----------------------------------------------------------------------------

bool HoldsHandles(const CScriptArray* array) {
  return array->GetElementTypeId() & asTYPEID_OBJHANDLE;
}

// Handle arrays are sorted on a copy holding references of its own: the sort moves handles
// through uncounted copies, so a callback storing into the array (@a[0] = null) would
// free an object the sort still holds. The sorted copy is then assigned back, over any
// handle a callback stored meanwhile.
template <typename Sorting>
void SortSafely(CScriptArray* self, Sorting sort) {
  BusyScope scope(self);
  if (!HoldsHandles(self)) return sort(*self);
  CScriptArray* copy = CScriptArray::Create(self->GetArrayObjectType());
  if (!copy) return;
  *copy = *self;
  sort(*copy);
  *self = *copy;
  copy->Release();
}

// A search moves nothing, so for a handle array a reference to each element is enough to
// keep the object whose opEquals runs alive when a callback stores over its handle.
class ElementReferences {
 public:
  explicit ElementReferences(const CScriptArray* array) : type(array->GetArrayObjectType()) {
    if (!HoldsHandles(array)) return;
    held.reserve(array->GetSize());
    for (asUINT i = 0; i < array->GetSize(); ++i)
      if (void* object = *static_cast<void* const*>(array->At(i))) {
        Change(object, true);  // undone in the destructor
        held.push_back(object);
      }
  }
  ~ElementReferences() {
    for (void* object : held) Change(object, false);
  }
  ElementReferences(const ElementReferences&) = delete;
  ElementReferences& operator=(const ElementReferences&) = delete;

 private:
  // Script objects are counted through their own interface, cheaper than the engine looking
  // up the type's behaviours for each call.
  void Change(void* object, bool add) const {
    asITypeInfo* subtype = type->GetSubType();
    if (subtype->GetFlags() & asOBJ_SCRIPT_OBJECT) {
      auto* script = static_cast<asIScriptObject*>(object);
      add ? script->AddRef() : script->Release();
    } else if (add) {
      type->GetEngine()->AddRefScriptObject(object, subtype);
    } else {
      type->GetEngine()->ReleaseScriptObject(object, subtype);
    }
  }

  asITypeInfo* type;
  std::vector<void*> held;
};

void SortAll(bool ascending, CScriptArray* self) {
  if (RefuseIfBusy(self)) return;
  SortSafely(self, [ascending](CScriptArray& a) { ascending ? a.SortAsc() : a.SortDesc(); });
}

// Fewer than two elements is nothing to do; otherwise the whole range must lie in the
// array (summed in 64 bits).
void SortRange(asUINT start, asUINT count, bool ascending, CScriptArray* self) {
  if (count < 2 || RefuseIfBusy(self)) return;
  if (start >= self->GetSize() || std::uint64_t{start} + count > self->GetSize())
    return Raise(kOutOfBounds);
  SortSafely(self, [=](CScriptArray& a) { a.Sort(start, count, ascending); });
}

void SortAsc(CScriptArray* self) { SortAll(true, self); }
void SortDesc(CScriptArray* self) { SortAll(false, self); }
void SortAscRange(asUINT start, asUINT count, CScriptArray* self) {
  SortRange(start, count, true, self);
}
void SortDescRange(asUINT start, asUINT count, CScriptArray* self) {
  SortRange(start, count, false, self);
}

// Like the ranged sorts, but a count reaching past the end is cut there.
void SortWith(asIScriptFunction* less, asUINT start, asUINT count, CScriptArray* self) {
  if (count < 2 || RefuseIfBusy(self)) return;
  const asUINT size = self->GetSize();
  if (start >= size) return Raise(kOutOfBounds);
  count = std::min(count, size - start);
  SortSafely(self, [=](CScriptArray& a) { a.Sort(less, start, count); });
}

void Reverse(CScriptArray* self) {
  if (!RefuseIfBusy(self)) self->Reverse();
}

// --- searching ---------------------------------------------------------------------------

int Find(void* value, const CScriptArray* self) {
  BusyScope scope(self);
  ElementReferences held(self);
  return self->Find(value);
}

int FindFrom(asUINT start, void* value, const CScriptArray* self) {
  BusyScope scope(self);
  ElementReferences held(self);
  return self->Find(start, value);
}

bool Equals(const CScriptArray& other, const CScriptArray* self) {
  BusyScope scopeSelf(self);
  BusyScope scopeOther(&other);
  ElementReferences heldSelf(self), heldOther(&other);
  return *self == other;
}

// --- registration ------------------------------------------------------------------------

class Registrar {
 public:
  explicit Registrar(asIScriptEngine* target) : engine(target) {}

  void Behaviour(asEBehaviours behaviour, const char* declaration, const asSFuncPtr& function,
                 asDWORD convention) {
    Check(engine->RegisterObjectBehaviour("array<T>", behaviour, declaration, function, convention),
          declaration);
  }
  void Method(const char* declaration, const asSFuncPtr& function,
              asDWORD convention = asCALL_CDECL_OBJLAST) {
    Check(engine->RegisterObjectMethod("array<T>", declaration, function, convention), declaration);
  }
  void Check(int result, const std::string& what) {
    if (result < 0) throw std::runtime_error("array: could not register " + what);
  }

 private:
  asIScriptEngine* engine;
};

void RegisterLifetime(Registrar& r) {
  r.Behaviour(asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)",
              asFUNCTION(array_internal::TemplateCallback), asCALL_CDECL);
  r.Behaviour(asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(Factory), asCALL_CDECL);
  r.Behaviour(asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length) explicit",
              asFUNCTION(FactoryLength), asCALL_CDECL);
  r.Behaviour(asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length, const T &in value)",
              asFUNCTION(FactoryFilled), asCALL_CDECL);
  r.Behaviour(asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in type, int&in list) {repeat T}",
              asFUNCTION(ListFactory), asCALL_CDECL);
  r.Behaviour(asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef), asCALL_THISCALL);
  r.Behaviour(asBEHAVE_RELEASE, "void f()", asMETHOD(CScriptArray, Release), asCALL_THISCALL);
}

void RegisterGarbageCollection(Registrar& r) {
  r.Behaviour(asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount),
              asCALL_THISCALL);
  r.Behaviour(asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag), asCALL_THISCALL);
  r.Behaviour(asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag), asCALL_THISCALL);
  r.Behaviour(asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptArray, EnumReferences),
              asCALL_THISCALL);
  r.Behaviour(asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(CScriptArray, ReleaseAllHandles),
              asCALL_THISCALL);
}

void RegisterAccessAndSize(Registrar& r) {
  r.Method("T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*),
           asCALL_THISCALL);
  r.Method("const T &opIndex(uint index) const",
           asMETHODPR(CScriptArray, At, (asUINT) const, const void*), asCALL_THISCALL);
  r.Method("array<T> &opAssign(const array<T>&in)", asFUNCTION(Assign));
  r.Method("void insertAt(uint index, const T&in value)", asFUNCTION(InsertAt));
  r.Method("void insertAt(uint index, const array<T>& arr)", asFUNCTION(InsertArrayAt));
  r.Method("void insertLast(const T&in value)", asFUNCTION(InsertLast));
  r.Method("void removeAt(uint index)", asFUNCTION(RemoveAt));
  r.Method("void removeLast()", asFUNCTION(RemoveLast));
  r.Method("void removeRange(uint start, uint count)", asFUNCTION(RemoveRange));
  r.Method("uint length() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL);
  r.Method("void reserve(uint length)", asFUNCTION(Reserve));
  r.Method("void resize(uint length)", asFUNCTION(Resize));
}

void RegisterOrderAndSearch(Registrar& r) {
  r.Method("void sortAsc()", asFUNCTION(SortAsc));
  r.Method("void sortAsc(uint startAt, uint count)", asFUNCTION(SortAscRange));
  r.Method("void sortDesc()", asFUNCTION(SortDesc));
  r.Method("void sortDesc(uint startAt, uint count)", asFUNCTION(SortDescRange));
  r.Method("void reverse()", asFUNCTION(Reverse));
  r.Method("int find(const T&in if_handle_then_const value) const", asFUNCTION(Find));
  r.Method("int find(uint startAt, const T&in if_handle_then_const value) const",
           asFUNCTION(FindFrom));
  // findByRef only compares addresses and calls no script, so it needs no busy mark.
  r.Method("int findByRef(const T&in if_handle_then_const value) const",
           asMETHODPR(CScriptArray, FindByRef, (void*) const, int), asCALL_THISCALL);
  r.Method("int findByRef(uint startAt, const T&in if_handle_then_const value) const",
           asMETHODPR(CScriptArray, FindByRef, (asUINT, void*) const, int), asCALL_THISCALL);
  r.Method("bool opEquals(const array<T>&in) const", asFUNCTION(Equals));
  r.Method("bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL);
}

}  // namespace

void RegisterArray(asIScriptEngine* engine, bool defaultArray) {
  // The type cache is freed with asFreeMem (ScriptArraySubtype.cpp), so the array's
  // memory functions are pinned to the engine's; they are its defaults anyway.
  CScriptArray::SetMemoryFunctions(asAllocMem, asFreeMem);
  array_internal::InstallCacheCleanup(engine);

  Registrar r(engine);
  r.Check(engine->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE),
          "array<class T>");
  RegisterLifetime(r);
  RegisterGarbageCollection(r);
  RegisterAccessAndSize(r);
  RegisterOrderAndSearch(r);
  r.Check(engine->RegisterFuncdef("bool array<T>::less(const T&in if_handle_then_const a, "
                                  "const T&in if_handle_then_const b)"),
          "array<T>::less");
  r.Method("void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
           asFUNCTION(SortWith));
  if (defaultArray) r.Check(engine->RegisterDefaultArrayType("array<T>"), "the default array");
}
