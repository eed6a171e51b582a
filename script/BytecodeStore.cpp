/*
 * Holds bytecode in one growing buffer: writes append, while reads advance their own position from
 * the front.
 */
#include "script/BytecodeStore.h"

#include <cstring>

using namespace AngelScript;

int BytecodeStore::Read(void* destination, asUINT size) {
  // A read larger than what remains fails whole, copying nothing.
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
