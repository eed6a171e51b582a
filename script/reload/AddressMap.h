#pragma once
// Objects by address for the state walk, which may meet hundreds of thousands of them:
// open addressing in one block, so that neither filling the map nor freeing it costs an
// allocation per entry. Keys are never null; entries are never removed.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class AddressMap {
 public:
  // The value stored for `key`, made null when the key is new (`added` says which). The
  // reference holds until the next call.
  T*& Slot(const void* key, bool& added) {
    if ((count + 1) * 4 > slots.size() * 3) Grow(slots.empty() ? 64 : slots.size() * 2);
    for (std::size_t i = Index(key);; i = (i + 1) & mask) {
      Entry& entry = slots[i];
      if (!entry.key) {
        entry.key = key;
        ++count;
        added = true;
        return entry.value;
      }
      if (entry.key == key) {
        added = false;
        return entry.value;
      }
    }
  }

  T* Find(const void* key) const {
    if (slots.empty()) return nullptr;
    for (std::size_t i = Index(key);; i = (i + 1) & mask) {
      const Entry& entry = slots[i];
      if (!entry.key) return nullptr;
      if (entry.key == key) return entry.value;
    }
  }

  // Asks for the place of `key` ahead of a look-up.
  void Prefetch(const void* key) const {
    if (!slots.empty()) __builtin_prefetch(&slots[Index(key)]);
  }

  std::size_t Size() const { return count; }

  void Reserve(std::size_t entries) {
    std::size_t size = 64;
    while (size * 3 < entries * 4) size *= 2;
    if (size > slots.size()) Grow(size);
  }

 private:
  struct Entry {
    const void* key = nullptr;
    T* value = nullptr;
  };

  std::size_t Index(const void* key) const {
    // Addresses share their low bits (alignment) and their high ones (the heap): mix.
    auto hash = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash) & mask;
  }

  void Grow(std::size_t size) {
    std::vector<Entry> old(size);
    old.swap(slots);
    mask = size - 1;
    for (const Entry& entry : old) {
      if (!entry.key) continue;
      std::size_t i = Index(entry.key);
      while (slots[i].key) i = (i + 1) & mask;
      slots[i] = entry;
    }
  }

  std::vector<Entry> slots;  // a power of two in size, at most three quarters full
  std::size_t mask = 0;
  std::size_t count = 0;
};
