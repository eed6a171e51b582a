/*
 * Carries script arrays through a state snapshot: storing makes one child value per element, in
 * index order, and restoring gives the array as many elements as there are children, then fills
 * each from the child at its index.
 */
#include "script/Preservers.h"

#include <scriptarray.h>

#include "script/StateSnapshot.h"

using namespace AngelScript;

void ScriptManager::CArrayType::Store(CSerializedValue* value, void* address) {
  auto* array = static_cast<CScriptArray*>(address);
  const int elementType = array->GetElementTypeId();
  const asUINT size = array->GetSize();
  value->m_children.reserve(size);
  for (asUINT i = 0; i < size; ++i) StateSnapshot::StoreChild(value, array->At(i), elementType);
}

void ScriptManager::CArrayType::Restore(CSerializedValue* value, void* address) {
  auto* array = static_cast<CScriptArray*>(address);
  const auto size = static_cast<asUINT>(value->m_children.size());
  // The elements must exist before At can give their addresses.
  array->Resize(size);
  // Resize refuses sizes beyond the array's limit and leaves the array as it was.
  if (array->GetSize() != size) return;
  const int elementType = array->GetElementTypeId();
  for (asUINT i = 0; i < size; ++i)
    StateSnapshot::RestoreChild(value->m_children[i], array->At(i), elementType);
}
