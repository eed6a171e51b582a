/*
 * Loads a file in one read after testing its kind and size, so neither test needs it open.
 */
#include "base/PlainFile.h"

#include <filesystem>
#include <fstream>
#include <new>

bool ReadPlainFile(const std::string& path, std::uintmax_t largest, std::string& bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > largest) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The file may have shrunk since its size was taken; keep just the bytes that arrived.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return true;
}
