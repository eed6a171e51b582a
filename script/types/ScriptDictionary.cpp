/*
 * Implements a map from string keys to heap-allocated values for scripts, and registers it with
 * its value type in the engine. Copying or destroying a value can run script code that comes back
 * to the same dictionary, so a change builds the new value aside, alters the map, and only then
 * lets the old value go. Entries taken out of the map pass through Retire into a per-dictionary
 * list. A scope guard with one counter shared by all dictionaries decides when the start of an
 * operation may empty that list. Map and list both hold unique_ptrs, so a value's address survives
 * the move between them.
 */
#include "script/types/ScriptDictionary.h"

#include <scriptarray.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

using namespace AngelScript;

namespace {

// A handle to an object carries object bits as well as the handle bit, so it passes both tests.
// Code that means an object held by value must also check !IsHandle. Primitives and enums pass
// neither.
bool IsObject(int typeId) { return (typeId & asTYPEID_MASK_OBJECT) != 0; }
bool IsHandle(int typeId) { return (typeId & asTYPEID_OBJHANDLE) != 0; }

// Whether script code that native code ran (a copy constructor, an opAssign) raised.
bool Raised() {
  // Without a running script there is no active context, and the answer is false.
  asIScriptContext* context = asGetActiveContext();
  return context && context->GetState() == asEXECUTION_EXCEPTION;
}

void Raise(const char* message) {
  // Does nothing when no script is running, so a native caller has to look at the returned null
  // instead.
  if (asIScriptContext* context = asGetActiveContext()) context->SetException(message);
}

// Dictionary operations in progress, of every dictionary: while there is one, an entry
// taken out of a map stays in memory (a reference from `d[key]` may still point at it).
int operationsRunning = 0;

}  // namespace

// Scope guard for one operation. Declare it before any local whose destructor may run script code:
// locals die in reverse order, so the counter is still raised while those destructors run.
class DictionaryOperation {
 public:
  // Null for an operation on a dictionaryValue, which may itself be a retired entry.
  explicit DictionaryOperation(const ScriptDictionary* dictionary) {
    // Tested before the counter goes up, so only an outermost operation drops entries. A set
    // called from a destructor during a delete finds the counter at 1 and leaves the retired list
    // alone.
    if (operationsRunning == 0 && dictionary) dictionary->DropRetired();
    ++operationsRunning;
  }
  ~DictionaryOperation() { --operationsRunning; }
  DictionaryOperation(const DictionaryOperation&) = delete;
  DictionaryOperation& operator=(const DictionaryOperation&) = delete;
};

// --- ScriptDictionary ---

ScriptDictionary::ScriptDictionary(asIScriptEngine* owner) : engine(owner) {}

ScriptDictionary::~ScriptDictionary() {
  // The entries move to a local map first, so script code run by a dying value sees an empty
  // dictionary and not a map that is half torn down.
  std::map<std::string, Entry> taken;
  taken.swap(entries);
  taken.clear();
  DropRetired();
}

ScriptDictionary* ScriptDictionary::Create(asITypeInfo* type) {
  auto* dictionary = new ScriptDictionary(type->GetEngine());
  // The new object starts with one reference, which goes to the caller; the collector adds its own
  // when it is told. Without this call a dictionary that contains itself would never be found and
  // freed.
  type->GetEngine()->NotifyGarbageCollectorOfNewObject(dictionary, type);
  return dictionary;
}

// Walks the buffer entry by entry: align, read the key, read the type id, store the value, step
// over it. A repeated key keeps its last value, so {{"a", 1}, {"a", 2}} gives 2. An object whose
// copy raises is left out.
ScriptDictionary* ScriptDictionary::Create(asITypeInfo* type, void* listBuffer) {
  ScriptDictionary* dictionary = Create(type);
  asIScriptEngine* engine = type->GetEngine();
  auto* buffer = static_cast<asBYTE*>(listBuffer);
  asUINT count = 0;
  std::memcpy(&count, buffer, sizeof count);
  buffer += 4;
  for (asUINT n = 0; n < count; ++n) {
    // Each entry starts on a 4-byte boundary, while a small value may end off it. After an int8 at
    // an address ending in 4 the pointer ends in 5; 5 & 3 is 1, so 3 bytes are skipped to reach 8.
    if (reinterpret_cast<asPWORD>(buffer) & 0x3)
      buffer += 4 - (reinterpret_cast<asPWORD>(buffer) & 0x3);
    const std::string& key = *reinterpret_cast<const std::string*>(buffer);
    buffer += sizeof(std::string);
    int typeId = 0;
    std::memcpy(&typeId, buffer, sizeof typeId);
    buffer += sizeof(int);
    void* value = buffer;
    // Relies on the engine numbering its integer type ids without gaps; bool lies below this range
    // and takes the last branch. Each value is read at its own width and sign before it is
    // widened: a uint8 of 255 stays 255, an int8 of -1 stays -1.
    if (typeId >= asTYPEID_INT8 && typeId <= asTYPEID_UINT64) {
      std::int64_t whole = 0;
      switch (typeId) {
        case asTYPEID_INT8:
          whole = *static_cast<std::int8_t*>(value);
          break;
        case asTYPEID_INT16:
          whole = *static_cast<std::int16_t*>(value);
          break;
        case asTYPEID_INT32:
          whole = *static_cast<std::int32_t*>(value);
          break;
        case asTYPEID_UINT8:
          whole = *static_cast<std::uint8_t*>(value);
          break;
        case asTYPEID_UINT16:
          whole = *static_cast<std::uint16_t*>(value);
          break;
        case asTYPEID_UINT32:
          whole = *static_cast<std::uint32_t*>(value);
          break;
        default:
          // Both 64-bit types come here. The entry is aligned to 4 bytes only, so the eight bytes
          // are copied out and not read through an int64 pointer.
          std::memcpy(&whole, value, sizeof whole);
          break;
      }
      dictionary->SetInt(key, whole);
    } else if (typeId == asTYPEID_FLOAT || typeId == asTYPEID_DOUBLE) {
      const double number =
          typeId == asTYPEID_FLOAT ? *static_cast<float*>(value) : *static_cast<double*>(value);
      dictionary->SetDouble(key, number);
    } else {
      asITypeInfo* valueType = IsObject(typeId) ? engine->GetTypeInfoById(typeId) : nullptr;
      // A reference type by value sits in the buffer as a pointer to the object.
      if (valueType && !IsHandle(typeId) && (valueType->GetFlags() & asOBJ_REF))
        value = *static_cast<void**>(value);
      dictionary->Set(key, value, typeId);
    }
    // The step must match what the engine wrote: an object of a value type lies in the buffer
    // whole, while a handle or a reference type takes one pointer.
    if (IsObject(typeId)) {
      asITypeInfo* valueType = engine->GetTypeInfoById(typeId);
      buffer += !IsHandle(typeId) && valueType && (valueType->GetFlags() & asOBJ_VALUE)
                    ? valueType->GetSize()
                    : sizeof(void*);
    } else if (typeId != 0) {  // null takes no room
      buffer += engine->GetSizeOfPrimitiveType(typeId);
    }
  }
  return dictionary;
}

void ScriptDictionary::AddRef() const {
  // The collector sets this flag on an object it is examining. Clearing it here and in Release
  // shows that the object was touched meanwhile, so it is not taken for garbage.
  gcFlag = false;
  ++refCount;
}

void ScriptDictionary::Release() const {
  gcFlag = false;
  if (--refCount == 0) delete this;
}

void ScriptDictionary::DropRetired() const {
  if (retired.empty()) return;
  // A value written into a retired entry goes with it, and its destructor may run a
  // dictionary operation: that one must not drop these again.
  std::vector<Entry> dropping;
  // Swapped out because a destructor may delete from this same dictionary and so append to the
  // retired list, which must not be the vector being cleared.
  dropping.swap(retired);
  ++operationsRunning;
  dropping.clear();
  --operationsRunning;
}

// Callers must hold a DictionaryOperation and have removed the entries from the map already.
void ScriptDictionary::Retire(std::vector<Entry> taken) {
  std::vector<DictionaryValue*> values;
  // The plain pointers are collected because Free may run script code that retires more entries
  // and makes the retired vector reallocate. Iterating over that vector would break, while the
  // values themselves do not move.
  values.reserve(taken.size());
  for (Entry& entry : taken) {
    values.push_back(entry.get());
    retired.push_back(std::move(entry));
  }
  // Only now, with the map whole again, may destructors run.
  for (DictionaryValue* value : values) value->Free();
}

ScriptDictionary& ScriptDictionary::operator=(const ScriptDictionary& other) {
  if (&other == this) return *this;
  DictionaryOperation operation(this);
  // Copying runs script code (copy constructors, opAssign) that may change either
  // dictionary: the source entries are listed first and stay in memory meanwhile.
  std::vector<std::pair<std::string, DictionaryValue*>> source;
  source.reserve(other.entries.size());
  for (const auto& [key, value] : other.entries) source.emplace_back(key, value.get());
  std::map<std::string, Entry> copies;
  for (const auto& [key, value] : source) {
    copies[key] = std::make_unique<DictionaryValue>(*value);
    if (Raised()) return *this;  // a copy failed: the dictionary stays as it was
  }
  // From here on copies holds the old entries, and the dictionary already shows its new content
  // when the old values are let go.
  copies.swap(entries);
  std::vector<Entry> old;
  old.reserve(copies.size());
  for (auto& [key, value] : copies) old.push_back(std::move(value));
  copies.clear();
  Retire(std::move(old));
  return *this;
}

void ScriptDictionary::Set(const std::string& key, const void* value, int typeId) {
  DictionaryOperation operation(this);
  DictionaryValue fresh(engine);
  fresh.Set(value, typeId);  // may run script code: before the map is touched
  // A copy that failed has raised; the old value stays.
  if (IsObject(typeId) && fresh.TypeId() == 0) return;
  // Found or added only after the copy, since script code run by that copy may have deleted or
  // added this very key.
  Entry& slot = entries[key];
  if (!slot) slot = std::make_unique<DictionaryValue>(engine);
  // The old value moves into a local and is destroyed at the end of the function, before the
  // operation guard. Its destructor therefore sees the new value in place and cannot cause this
  // entry to be freed.
  DictionaryValue old = slot->Take();
  slot->Adopt(std::move(fresh));
}

void ScriptDictionary::SetInt(const std::string& key, const std::int64_t& value) {
  Set(key, &value, asTYPEID_INT64);
}

void ScriptDictionary::SetDouble(const std::string& key, const double& value) {
  Set(key, &value, asTYPEID_DOUBLE);
}

bool ScriptDictionary::Get(const std::string& key, void* value, int typeId) const {
  DictionaryOperation operation(this);
  const auto found = entries.find(key);
  // A missing key leaves the caller's variable untouched.
  return found != entries.end() && found->second->Get(value, typeId);
}

bool ScriptDictionary::GetInt(const std::string& key, std::int64_t& value) const {
  return Get(key, &value, asTYPEID_INT64);
}

bool ScriptDictionary::GetDouble(const std::string& key, double& value) const {
  return Get(key, &value, asTYPEID_DOUBLE);
}

bool ScriptDictionary::Exists(const std::string& key) const { return entries.count(key) > 0; }
bool ScriptDictionary::IsEmpty() const { return entries.empty(); }
asUINT ScriptDictionary::GetSize() const { return static_cast<asUINT>(entries.size()); }

bool ScriptDictionary::Delete(const std::string& key) {
  DictionaryOperation operation(this);
  const auto found = entries.find(key);
  if (found == entries.end()) return false;
  std::vector<Entry> taken;
  taken.push_back(std::move(found->second));
  // Erased before Retire runs, so a destructor that asks for the key no longer finds it.
  entries.erase(found);
  Retire(std::move(taken));
  return true;
}

void ScriptDictionary::DeleteAll() {
  DictionaryOperation operation(this);
  std::vector<Entry> taken;
  taken.reserve(entries.size());
  // The moves leave null pointers in the map until it is cleared on the next line, so nothing that
  // can run script code may come between the two.
  for (auto& [key, value] : entries) taken.push_back(std::move(value));
  entries.clear();
  Retire(std::move(taken));
}

CScriptArray* ScriptDictionary::GetKeys() const {
  asITypeInfo* type = engine->GetTypeInfoByDecl("array<string>");
  if (!type) {
    Raise("getKeys: array<string> is not registered");
    return nullptr;
  }
  // The array is created at full length with its strings already constructed, so the loop only
  // assigns to them. Its one reference passes to the caller. Keys added as "b", "a" come out as
  // "a", "b".
  CScriptArray* keys = CScriptArray::Create(type, GetSize());
  if (!keys) return nullptr;
  asUINT i = 0;
  for (const auto& entry : entries) *static_cast<std::string*>(keys->At(i++)) = entry.first;
  return keys;
}

// Even reading a missing key through this adds an empty entry, so getSize grows by one. The
// returned pointer outlives the guard: a later delete only retires the entry, and it is freed once
// another operation starts on this dictionary with none running.
DictionaryValue* ScriptDictionary::Index(const std::string& key) {
  DictionaryOperation operation(this);
  Entry& slot = entries[key];
  if (!slot) slot = std::make_unique<DictionaryValue>(engine);
  return slot.get();
}

// Changes nothing, unlike Index, and therefore needs no operation guard.
const DictionaryValue* ScriptDictionary::IndexConst(const std::string& key) const {
  const auto found = entries.find(key);
  if (found != entries.end()) return found->second.get();
  Raise("Invalid access to non-existing value");
  return nullptr;
}

// The keys are copies, but the pointers lead to the live entries and are good only as long as
// those entries are in the map or retired.
std::vector<std::pair<std::string, DictionaryValue*>> ScriptDictionary::Entries() {
  std::vector<std::pair<std::string, DictionaryValue*>> list;
  list.reserve(entries.size());
  for (const auto& [key, value] : entries) list.emplace_back(key, value.get());
  return list;
}

void ScriptDictionary::EnumReferences(asIScriptEngine* gcEngine) {
  for (auto& entry : entries) entry.second->EnumReferences(gcEngine);
  // A script may have stored a handle in a retired entry through a reference it still held. The
  // collector has to be told of it too, or the counts would not add up and the cycle would stay.
  for (Entry& entry : retired) entry->EnumReferences(gcEngine);
}

// Called by the collector to break a cycle. DeleteAll lets go of the values in the map; values
// written into retired entries go only with DropRetired.
void ScriptDictionary::ReleaseAllReferences(asIScriptEngine*) {
  DeleteAll();
  DropRetired();
}

// --- Registration ---

namespace {

void Factory(asIScriptGeneric* gen) {
  // The type comes from the factory's own return type id, so no pointer to it has to be kept
  // between calls.
  asITypeInfo* type = gen->GetEngine()->GetTypeInfoById(gen->GetFunction()->GetReturnTypeId());
  *static_cast<ScriptDictionary**>(gen->GetAddressOfReturnLocation()) =
      ScriptDictionary::Create(type);
}

void ListFactory(asIScriptGeneric* gen) {
  // The argument slot holds a pointer to the list buffer, hence the extra dereference below.
  asITypeInfo* type = gen->GetEngine()->GetTypeInfoById(gen->GetFunction()->GetReturnTypeId());
  *static_cast<ScriptDictionary**>(gen->GetAddressOfReturnLocation()) =
      ScriptDictionary::Create(type, *static_cast<void**>(gen->GetAddressOfArg(0)));
}

// Uses the generic convention because the value needs the engine, which a plain constructor call
// would not pass.
void ConstructValue(asIScriptGeneric* gen) {
  new (gen->GetObject()) DictionaryValue(gen->GetEngine());
}
void DestructValue(DictionaryValue* self) { self->~DictionaryValue(); }
// The guard in these assignments keeps the entry in memory while the old value's destructor runs,
// even if that destructor deletes the entry's key. It is given no dictionary, so it never starts
// by dropping entries, of which self may be one.
DictionaryValue& AssignValue(const DictionaryValue& other, DictionaryValue* self) {
  DictionaryOperation operation(nullptr);
  self->Assign(other);
  return *self;
}
// A script parameter of type ? arrives as two native arguments, the address of the value and its
// type id.
DictionaryValue& AssignAny(const void* value, int typeId, DictionaryValue* self) {
  DictionaryOperation operation(nullptr);
  self->Set(value, typeId);
  return *self;
}
DictionaryValue& AssignDouble(double value, DictionaryValue* self) {
  DictionaryOperation operation(nullptr);
  self->SetDouble(value);
  return *self;
}
DictionaryValue& AssignInt(std::int64_t value, DictionaryValue* self) {
  DictionaryOperation operation(nullptr);
  self->SetInt(value);
  return *self;
}
void ConvertTo(void* out, int typeId, DictionaryValue* self) {
  DictionaryOperation operation(nullptr);
  self->Get(out, typeId);
}
// Gives 0 when the held value cannot be converted, with no exception.
std::int64_t ConvertToInt(DictionaryValue* self) {
  std::int64_t value = 0;
  self->Get(&value, asTYPEID_INT64);
  return value;
}
double ConvertToDouble(DictionaryValue* self) {
  double value = 0;
  self->Get(&value, asTYPEID_DOUBLE);
  return value;
}
void EnumValueReferences(asIScriptEngine* engine, DictionaryValue* self) {
  self->EnumReferences(engine);
}
void ReleaseValueReferences(asIScriptEngine*, DictionaryValue* self) { self->Free(); }

void Check(int result, const char* what) {
  // The engine reports a refused declaration as a negative number, and the first one ends the
  // registration.
  if (result < 0) throw std::runtime_error(std::string("cannot register ") + what);
}

void RegisterValueType(asIScriptEngine* e) {
  const char* type = "dictionaryValue";
  // ASHANDLE lets scripts use the value with handle syntax, which is what the opHndlAssign and
  // opCast methods below serve. GC is needed because a value can hold a handle that closes a
  // cycle.
  Check(e->RegisterObjectType(
            type, sizeof(DictionaryValue),
            asOBJ_VALUE | asOBJ_ASHANDLE | asOBJ_GC | asGetTypeTraits<DictionaryValue>()),
        type);
  Check(e->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(ConstructValue),
                                   asCALL_GENERIC),
        "dictionaryValue()");
  Check(e->RegisterObjectBehaviour(type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(DestructValue),
                                   asCALL_CDECL_OBJLAST),
        "~dictionaryValue()");
  Check(e->RegisterObjectBehaviour(type, asBEHAVE_ENUMREFS, "void f(int&in)",
                                   asFUNCTION(EnumValueReferences), asCALL_CDECL_OBJLAST),
        "dictionaryValue ENUMREFS");
  Check(e->RegisterObjectBehaviour(type, asBEHAVE_RELEASEREFS, "void f(int&in)",
                                   asFUNCTION(ReleaseValueReferences), asCALL_CDECL_OBJLAST),
        "dictionaryValue RELEASEREFS");
  // These are free functions that take the object as their last parameter, as the OBJLAST
  // convention requires. asFUNCTION drops the C++ signature, so each declaration has to be matched
  // to its function by hand.
  const struct {
    const char* declaration;
    asSFuncPtr function;
  } methods[] = {
      {"dictionaryValue& opAssign(const dictionaryValue&in)", asFUNCTION(AssignValue)},
      {"dictionaryValue& opHndlAssign(const ?&in)", asFUNCTION(AssignAny)},
      {"dictionaryValue& opHndlAssign(const dictionaryValue&in)", asFUNCTION(AssignValue)},
      {"dictionaryValue& opAssign(const ?&in)", asFUNCTION(AssignAny)},
      {"dictionaryValue& opAssign(double)", asFUNCTION(AssignDouble)},
      {"dictionaryValue& opAssign(int64)", asFUNCTION(AssignInt)},
      {"void opCast(?&out)", asFUNCTION(ConvertTo)},
      {"void opConv(?&out)", asFUNCTION(ConvertTo)},
      {"int64 opConv()", asFUNCTION(ConvertToInt)},
      {"double opConv()", asFUNCTION(ConvertToDouble)},
  };
  for (const auto& method : methods)
    Check(e->RegisterObjectMethod(type, method.declaration, method.function, asCALL_CDECL_OBJLAST),
          method.declaration);
}

void RegisterDictionaryType(asIScriptEngine* e) {
  const char* type = "dictionary";
  Check(e->RegisterObjectType(type, sizeof(ScriptDictionary), asOBJ_REF | asOBJ_GC), type);
  Check(e->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, "dictionary@ f()", asFUNCTION(Factory),
                                   asCALL_GENERIC),
        "dictionary()");
  // This pattern fixes the buffer layout that the list version of Create walks: repeat gives the
  // leading count, and ? puts a type id in front of each value. Change the two together.
  Check(e->RegisterObjectBehaviour(type, asBEHAVE_LIST_FACTORY,
                                   "dictionary@ f(int&in) {repeat {string, ?}}",
                                   asFUNCTION(ListFactory), asCALL_GENERIC),
        "the dictionary list");
  // A collected reference type needs all of these: the two for counting, and five through which
  // the collector reads the count, marks the object, follows its references and clears them.
  const struct {
    asEBehaviours behaviour;
    const char* declaration;
    asSFuncPtr method;
  } behaviours[] = {
      {asBEHAVE_ADDREF, "void f()", asMETHOD(ScriptDictionary, AddRef)},
      {asBEHAVE_RELEASE, "void f()", asMETHOD(ScriptDictionary, Release)},
      {asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(ScriptDictionary, GetRefCount)},
      {asBEHAVE_SETGCFLAG, "void f()", asMETHOD(ScriptDictionary, SetGCFlag)},
      {asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(ScriptDictionary, GetGCFlag)},
      {asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(ScriptDictionary, EnumReferences)},
      {asBEHAVE_RELEASEREFS, "void f(int&in)", asMETHOD(ScriptDictionary, ReleaseAllReferences)},
  };
  for (const auto& b : behaviours)
    Check(e->RegisterObjectBehaviour(type, b.behaviour, b.declaration, b.method, asCALL_THISCALL),
          "a dictionary behaviour");
  using D = ScriptDictionary;
  // asMETHODPR spells out the signature where a name is overloaded or, like operator=, needs its
  // exact form.
  const struct {
    const char* declaration;
    asSFuncPtr method;
  } methods[] = {
      {"dictionary& opAssign(const dictionary&in)", asMETHODPR(D, operator=, (const D&), D&)},
      {"void set(const string&in, const ?&in)",
       asMETHODPR(D, Set, (const std::string&, const void*, int), void)},
      {"bool get(const string&in, ?&out) const",
       asMETHODPR(D, Get, (const std::string&, void*, int) const, bool)},
      {"void set(const string&in, const int64&in)", asMETHOD(D, SetInt)},
      {"bool get(const string&in, int64&out) const", asMETHOD(D, GetInt)},
      {"void set(const string&in, const double&in)", asMETHOD(D, SetDouble)},
      {"bool get(const string&in, double&out) const", asMETHOD(D, GetDouble)},
      {"bool exists(const string&in) const", asMETHOD(D, Exists)},
      {"bool isEmpty() const", asMETHOD(D, IsEmpty)},
      {"uint getSize() const", asMETHOD(D, GetSize)},
      {"bool delete(const string&in)", asMETHOD(D, Delete)},
      {"void deleteAll()", asMETHOD(D, DeleteAll)},
      {"array<string>@ getKeys() const", asMETHOD(D, GetKeys)},
      {"dictionaryValue& opIndex(const string&in)", asMETHOD(D, Index)},
      {"const dictionaryValue& opIndex(const string&in) const", asMETHOD(D, IndexConst)},
  };
  for (const auto& method : methods)
    Check(e->RegisterObjectMethod(type, method.declaration, method.method, asCALL_THISCALL),
          method.declaration);
}

}  // namespace

void RegisterDictionary(asIScriptEngine* engine) {
  // Must come first, since the opIndex declarations of dictionary name dictionaryValue.
  RegisterValueType(engine);
  RegisterDictionaryType(engine);
}
