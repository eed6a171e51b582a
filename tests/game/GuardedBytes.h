#pragma once
// Bytes placed flush against an inaccessible page: reading one byte past their end
// faults at once, so a parser's reads are checked without a sanitizer.

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<char>& bytes) : size(bytes.size()) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (bytes.size() + page - 1) / page + 1;
    length = pages * page;
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("mmap failed");
    base = static_cast<char*>(mapped);
    char* guard = base + length - page;
    if (mprotect(guard, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    char* start = guard - bytes.size();
    if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
    data = start;
  }
  ~GuardedBytes() { munmap(base, length); }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  const char* data;
  std::size_t size;

 private:
  char* base = nullptr;
  std::size_t length = 0;
};
