#include "game/MemoryFile.h"

#include <algorithm>
#include <cstring>

sf::Int64 MemoryFile::read(void* buffer, sf::Int64 count) {
  if (count <= 0) return 0;
  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  const std::uint32_t n = std::min(wanted, size - position);
  if (n > 0) std::memcpy(buffer, data + position, n);
  position += n;
  return n;
}

sf::Int64 MemoryFile::seek(sf::Int64 to) {
  // A negative position would wrap past the end of the data.
  if (to < 0) to = 0;
  position = static_cast<std::uint32_t>(std::min<sf::Int64>(to, size));
  return position;
}
