#pragma once
// Cache of textures, sound buffers, music streams and fonts loaded from files.
// Each file is loaded once per kind and shared through counted handles; the
// resource is deleted when its last handle goes, so a later request reads the
// file afresh.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace sf {
class Font;
class Music;
class SoundBuffer;
class Texture;
}  // namespace sf

class ResourceManager {
 public:
  enum class Kind : std::uint8_t { Texture, SoundBuffer, Music, Font };

  // The untyped part of a handle. All handle kinds share it, so code that
  // copies and assigns handles can treat every kind alike.
  class res_handle {
   public:
    res_handle() = default;
    res_handle(const res_handle& other) : owner(other.owner), ptr(other.ptr) {
      if (ptr) HandleAddRef(owner, ptr);
    }
    res_handle& operator=(const res_handle& other) {
      if (this == &other) return *this;
      // Count the new resource before dropping the old one, so a handle whose
      // resource keeps the source alive never reads freed memory.
      if (other.ptr) HandleAddRef(other.owner, other.ptr);
      if (ptr) HandleRelease(owner, ptr);
      owner = other.owner;
      ptr = other.ptr;
      return *this;
    }
    ~res_handle() {
      if (ptr && owner) HandleRelease(owner, ptr);
    }

    ResourceManager* Owner() const { return owner; }
    void* Resource() const { return ptr; }

   protected:
    res_handle(ResourceManager* manager, void* resource) : owner(manager), ptr(resource) {}

   private:
    ResourceManager* owner = nullptr;
    void* ptr = nullptr;
  };

  // Counted handle to one cached resource; two pointers, cheap to copy.
  template <typename T>
  class res_ptr : public res_handle {
   public:
    res_ptr() = default;

    T* get() const { return static_cast<T*>(Resource()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return Resource() != nullptr; }

   private:
    friend class ResourceManager;
    res_ptr(ResourceManager* manager, T* resource) : res_handle(manager, resource) {}
  };

  ResourceManager();
  ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Each throws std::runtime_error("Failed to load " + path) when the file
  // cannot be loaded; nothing is cached then.
  res_ptr<sf::Texture> GetTexture(const std::string& path);
  res_ptr<sf::SoundBuffer> GetSoundBuffer(const std::string& path);
  res_ptr<sf::Music> GetMusic(const std::string& path);  // streamed from the file
  res_ptr<sf::Font> GetFont(const std::string& path);

  // Drops one count of the resource; at zero deletes it and forgets its path, unless it
  // is kept. An unknown pointer is ignored.
  void Release(void* resource);
  // Keeps the handle's resource loaded until its manager goes: for what something holds
  // by a plain pointer, which no count sees. Nothing happens once the manager is gone.
  static void KeepLoaded(const res_handle& handle);

  // Inspection: the number of cached resources, and the live handles of one
  // (0 when it is not cached).
  std::size_t Size() const { return table.size(); }
  std::int32_t UseCount(const void* resource) const;

 private:
  struct Key {
    Kind kind;
    std::string path;  // exactly as given: no normalisation
    bool operator==(const Key& o) const { return kind == o.kind && path == o.path; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string>()(key.path) * 31 + static_cast<std::size_t>(key.kind);
    }
  };
  struct ResourceEntry {
    std::atomic<std::int32_t> refs{0};
    bool kept = false;  // stays at a count of zero (KeepLoaded)
    void (*deleter)(void*) = nullptr;
    void* resource = nullptr;
  };
  using Table = std::unordered_map<Key, ResourceEntry, KeyHash>;

  template <typename T>
  res_ptr<T> Get(Kind kind, const std::string& path, bool (*load)(T&, const std::string&));
  Table::iterator Find(const void* resource);
  Table::const_iterator Find(const void* resource) const;
  void AddRef(void* resource);

  // Handles reach their manager through these, which do nothing once the
  // manager is gone: a handle that outlives it then dies quietly.
  static void HandleAddRef(ResourceManager* owner, void* resource);
  static void HandleRelease(ResourceManager* owner, void* resource);
  static bool IsAlive(const ResourceManager* manager);

  Table table;
};
