#pragma once
// The values a map gave last, kept beside it for look-ups that come in runs: objects
// mostly come in runs of one class, and a state's values take turns among a few types
// (a graph's vertices, their arrays, the handles in them). `kWays` entries, chosen by
// the key's low bits (a pointer's above its alignment); one keeps only the last.
// Values are pointers into the map, which never moves what it holds; a null one is
// never found.

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <typename Key, typename T, std::size_t kWays = 1>
class RecentCache {
  static_assert(kWays > 0 && (kWays & (kWays - 1)) == 0, "ways are a power of two");

 public:
  // What was kept for `key`; null when nothing is.
  T* Find(const Key& key) const {
    const Entry& entry = entries[Way(key)];
    return entry.value && entry.key == key ? entry.value : nullptr;
  }
  T* Keep(const Key& key, T* value) {
    entries[Way(key)] = Entry{key, value};
    return value;
  }
  // For when the map's values may be gone.
  void Forget() {
    for (Entry& entry : entries) entry = Entry{};
  }

 private:
  struct Entry {
    Key key{};
    T* value = nullptr;
  };

  static std::size_t Way(const Key& key) {
    if constexpr (kWays == 1) {
      return 0;
    } else if constexpr (std::is_pointer_v<Key>) {
      return (reinterpret_cast<std::uintptr_t>(key) >> 4) & (kWays - 1);
    } else {
      return static_cast<std::size_t>(key) & (kWays - 1);
    }
  }

  Entry entries[kWays];
};
