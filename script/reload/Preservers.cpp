#include "script/reload/Preservers.h"

#include <scriptarray.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/reload/PreserverRecords.h"
#include "script/types/ScriptDictionary.h"

using namespace AngelScript;
using reload_state::PreserverRecords;

namespace {

// An array of primitives is kept as one block rather than a record per element: a
// map of a hundred thousand cells should not cost a hundred thousand records.
struct PrimitiveElements {
  int typeId;
  std::vector<char> bytes;
};

int PrimitiveSize(const CScriptArray& array) {
  const int typeId = array.GetElementTypeId();
  if (typeId == asTYPEID_VOID || typeId > asTYPEID_DOUBLE) return 0;
  return array.GetArrayObjectType()->GetEngine()->GetSizeOfPrimitiveType(typeId);
}

}  // namespace

void CArrayType::Store(CSerializedValue* value, void* address) {
  auto* array = static_cast<CScriptArray*>(address);
  const int elementType = array->GetElementTypeId();
  const asUINT size = array->GetSize();
  if (const int elementSize = PrimitiveSize(*array)) {
    const auto* first = static_cast<const char*>(array->GetBuffer());
    value->SetUserData(new PrimitiveElements{
        elementType, std::vector<char>(first, first + std::size_t(size) * elementSize)});
    return;
  }
  PreserverRecords::ReserveChildren(value, size);
  for (asUINT i = 0; i < size; ++i) PreserverRecords::StoreChild(value, array->At(i), elementType);
}

void CArrayType::Restore(CSerializedValue* value, void* address) {
  auto* array = static_cast<CScriptArray*>(address);
  if (const auto* kept = static_cast<const PrimitiveElements*>(value->GetUserData())) {
    const int elementSize = PrimitiveSize(*array);
    if (!elementSize || array->GetElementTypeId() != kept->typeId) return;
    const auto size = static_cast<asUINT>(kept->bytes.size() / elementSize);
    array->Resize(size);
    if (array->GetSize() == size && size > 0)
      std::memcpy(array->GetBuffer(), kept->bytes.data(), kept->bytes.size());
    return;
  }
  const auto size = static_cast<asUINT>(PreserverRecords::ChildCount(value));
  array->Resize(size);
  // Resize refuses sizes beyond the array's limit and leaves the array as it was.
  if (array->GetSize() != size) return;
  const int elementType = array->GetElementTypeId();
  for (asUINT i = 0; i < size; ++i)
    PreserverRecords::RestoreChild(value, i, array->At(i), elementType);
}

void CArrayType::CleanupUserData(CSerializedValue* value) {
  delete static_cast<PrimitiveElements*>(value->GetUserData());
  value->SetUserData(nullptr);
}

namespace {

struct SavedEntry {
  std::string key;
  int typeId;
  std::string declaration;  // of the type without handle marks; empty for primitives
};

// Saves a dictionary's value as the next child record of `record`.
SavedEntry SaveValue(CSerializedValue* record, asIScriptEngine* engine, const std::string& key,
                     DictionaryValue& value) {
  const int typeId = value.TypeId();
  std::string declaration;
  if (typeId > asTYPEID_DOUBLE) {
    const char* text =
        engine->GetTypeDeclaration(typeId & ~(asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST), true);
    declaration = text ? text : "";
  }
  PreserverRecords::StoreChild(record, value.Address(), typeId);
  return SavedEntry{key, typeId, declaration};
}

// Puts a saved value into `slot`, with the new module's type; false when that type is gone
// (said on standard error, naming `what`) or its object cannot be made.
bool RestoreValue(CSerializedValue* record, std::size_t index, const SavedEntry& entry,
                  asIScriptEngine* engine, DictionaryValue& slot, const std::string& what) {
  int typeId = entry.typeId;
  asITypeInfo* type = nullptr;
  if (typeId > asTYPEID_DOUBLE) {
    type = PreserverRecords::NewTypeOf(entry.declaration);
    if (!type) {
      const std::string message =
          "Cannot restore " + what + " of type '" + entry.declaration + "': it is dropped";
      engine->WriteMessage("", 0, 0, asMSGTYPE_WARNING, message.c_str());
      return false;
    }
    typeId = type->GetTypeId() | (entry.typeId & (asTYPEID_OBJHANDLE | asTYPEID_HANDLETOCONST));
  }
  if (!(typeId & asTYPEID_MASK_OBJECT) || (typeId & asTYPEID_OBJHANDLE)) {
    // A zero of the type (a null handle), then the saved bits or the handle fixed up.
    const std::int64_t zero = 0;
    slot.Set(&zero, typeId);
  } else {
    // An object held by value: a new default one, filled from the saved record.
    void* object = engine->CreateScriptObject(type);
    if (!object) return false;
    slot.Set(object, typeId);
    engine->ReleaseScriptObject(object, type);
    if (slot.TypeId() != typeId) return false;
  }
  PreserverRecords::RestoreChild(record, index, slot.Address(), typeId);
  return true;
}

using SavedEntries = std::vector<SavedEntry>;

}  // namespace

void CDictionaryType::Store(CSerializedValue* value, void* address) {
  auto* dictionary = static_cast<ScriptDictionary*>(address);
  auto* saved = new SavedEntries();
  value->SetUserData(saved);
  for (const auto& [key, entry] : dictionary->Entries())
    saved->push_back(SaveValue(value, dictionary->Engine(), key, *entry));
}

void CDictionaryType::Restore(CSerializedValue* value, void* address) {
  const auto* saved = static_cast<const SavedEntries*>(value->GetUserData());
  if (!saved) return;
  auto* dictionary = static_cast<ScriptDictionary*>(address);
  dictionary->DeleteAll();  // what the new initialiser put in gives way to the saved keys
  const std::size_t count = std::min(saved->size(), PreserverRecords::ChildCount(value));
  for (std::size_t i = 0; i < count; ++i) {
    const SavedEntry& entry = (*saved)[i];
    DictionaryValue* slot = dictionary->Index(entry.key);
    if (!RestoreValue(value, i, entry, dictionary->Engine(), *slot,
                      "the dictionary value '" + entry.key + "'"))
      dictionary->Delete(entry.key);
  }
}

void CDictionaryType::CleanupUserData(CSerializedValue* value) {
  delete static_cast<SavedEntries*>(value->GetUserData());
  value->SetUserData(nullptr);
}

void CDictionaryValueType::Store(CSerializedValue* value, void* address) {
  auto& held = *static_cast<DictionaryValue*>(address);
  value->SetUserData(new SavedEntries{SaveValue(value, held.engine, "", held)});
}

void CDictionaryValueType::Restore(CSerializedValue* value, void* address) {
  const auto* saved = static_cast<const SavedEntries*>(value->GetUserData());
  if (!saved || saved->empty() || PreserverRecords::ChildCount(value) == 0) return;
  auto& held = *static_cast<DictionaryValue*>(address);
  if (!RestoreValue(value, 0, saved->front(), held.engine, held, "a dictionaryValue")) held.Free();
}

void CDictionaryValueType::CleanupUserData(CSerializedValue* value) {
  delete static_cast<SavedEntries*>(value->GetUserData());
  value->SetUserData(nullptr);
}
