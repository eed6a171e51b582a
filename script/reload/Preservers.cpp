#include "script/reload/Preservers.h"

#include <scriptarray.h>

#include <cstring>
#include <vector>

#include "script/reload/StateSnapshot.h"

using namespace AngelScript;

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
  StateSnapshot::ReserveChildren(value, size);
  for (asUINT i = 0; i < size; ++i) StateSnapshot::StoreChild(value, array->At(i), elementType);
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
  const auto size = static_cast<asUINT>(StateSnapshot::ChildCount(value));
  array->Resize(size);
  // Resize refuses sizes beyond the array's limit and leaves the array as it was.
  if (array->GetSize() != size) return;
  const int elementType = array->GetElementTypeId();
  for (asUINT i = 0; i < size; ++i)
    StateSnapshot::RestoreChild(value, i, array->At(i), elementType);
}

void CArrayType::CleanupUserData(CSerializedValue* value) {
  delete static_cast<PrimitiveElements*>(value->GetUserData());
  value->SetUserData(nullptr);
}
