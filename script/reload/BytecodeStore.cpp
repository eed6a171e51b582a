#include "script/reload/BytecodeStore.h"

#include <algorithm>
#include <cstring>

using namespace AngelScript;

int BytecodeStore::Read(void* destination, asUINT size) {
  if (size > data.size() - readPosition) return asERROR;
  if (size == 0) return 0;
  std::memcpy(destination, data.data() + readPosition, size);
  readPosition += size;
  return static_cast<int>(size);
}

int BytecodeStore::Write(const void* source, asUINT size) {
  if (size == 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(source);
  data.insert(data.end(), bytes, bytes + size);
  return static_cast<int>(size);
}

namespace {

constexpr asQWORD kLostConstant = 0x8000000000000000ull;

// The constants are in PshC8 (QW_ARG) and SetV8 (wW_QW_ARG); both keep the 64-bit value
// in the two words after the instruction's own.
bool HasLostConstant(asIScriptFunction* function) {
  asUINT length = 0;
  const asDWORD* code = function->GetByteCode(&length);
  for (asUINT at = 0; code && at < length;) {
    const asBYTE op = *reinterpret_cast<const asBYTE*>(&code[at]);
    const int size = asBCTypeSize[asBCInfo[op].type];
    if ((op == asBC_PshC8 || op == asBC_SetV8) && at + 3 <= length) {
      asQWORD value;
      std::memcpy(&value, &code[at + 1], sizeof value);
      if (value == kLostConstant) return true;
    }
    at += size > 0 ? static_cast<asUINT>(size) : 1;
  }
  return false;
}

}  // namespace

bool LosesConstantsInBytecode(asIScriptModule* module, int& highestId) {
  // The module lists neither its global initialisers nor every method, so every function
  // of the engine is looked at. Ids are handed out densely, a new function taking the
  // id of a discarded one first; so past the highest id ever seen, a long run of free ids
  // means the end of the table.
  asIScriptEngine* engine = module->GetEngine();
  constexpr int kFreeRunAtTheEnd = 4096;
  bool loses = false;
  for (int id = 0, free = 0; id <= highestId || free < kFreeRunAtTheEnd; ++id) {
    asIScriptFunction* function = engine->GetFunctionById(id);
    if (!function) {
      ++free;
      continue;
    }
    free = 0;
    highestId = std::max(highestId, id);
    if (!loses && function->GetModule() == module && function->GetFuncType() == asFUNC_SCRIPT)
      loses = HasLostConstant(function);
  }
  return loses;
}
