#pragma once
// A read-only stream over bytes in memory (not owned): how a level's embedded files are
// read.

#include <SFML/System/InputStream.hpp>
#include <cstdint>

class MemoryFile : public sf::InputStream {
 public:
  MemoryFile() = default;
  MemoryFile(const char* bytes, std::uint32_t length) : data(bytes), size(length) {}
  sf::Int64 read(void* buffer, sf::Int64 count) override;
  sf::Int64 seek(sf::Int64 position) override;
  sf::Int64 tell() override { return position; }
  sf::Int64 getSize() override { return size; }

 private:
  const char* data = nullptr;
  std::uint32_t position = 0;
  std::uint32_t size = 0;
};
