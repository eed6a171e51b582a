#include "resources/ResourceManager.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Every manager that exists, so a handle can tell whether its owner is still
// there. Never freed: handles may be destroyed during static destruction.
std::vector<const ResourceManager*>& LiveManagers() {
  static auto* live = new std::vector<const ResourceManager*>();
  return *live;
}

template <typename T>
void Delete(void* resource) {
  delete static_cast<T*>(resource);
}

bool LoadTexture(sf::Texture& texture, const std::string& path) {
  return texture.loadFromFile(path, sf::IntRect());
}
bool LoadSoundBuffer(sf::SoundBuffer& buffer, const std::string& path) {
  return buffer.loadFromFile(path);
}
bool OpenMusic(sf::Music& music, const std::string& path) { return music.openFromFile(path); }
bool LoadFont(sf::Font& font, const std::string& path) { return font.loadFromFile(path); }

// The graphics and audio libraries explain a failed load on their own error
// stream; the caller gets one clear exception instead.
class QuietLibraryErrors {
 public:
  QuietLibraryErrors() : saved(sf::err().rdbuf(nullptr)) {}
  ~QuietLibraryErrors() { sf::err().rdbuf(saved); }
  QuietLibraryErrors(const QuietLibraryErrors&) = delete;
  QuietLibraryErrors& operator=(const QuietLibraryErrors&) = delete;

 private:
  std::streambuf* saved;
};

}  // namespace

ResourceManager::ResourceManager() { LiveManagers().push_back(this); }

ResourceManager::~ResourceManager() {
  std::vector<const ResourceManager*>& live = LiveManagers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // Handles that outlive the manager (one held by an object that is never
  // released) keep entries alive up to here; unload them so no music keeps
  // streaming and nothing leaks. Such handles become inert.
  for (auto& [key, entry] : table) entry.deleter(entry.resource);
  table.clear();
}

template <typename T>
ResourceManager::res_ptr<T> ResourceManager::Get(Kind kind, const std::string& path,
                                                 bool (*load)(T&, const std::string&)) {
  Key key{kind, path};
  auto it = table.find(key);
  if (it == table.end()) {
    // Only a plain file: the libraries would block on a pipe and read a device or a
    // folder without end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
      throw std::runtime_error("Failed to load " + path);
    auto resource = std::make_unique<T>();
    bool loaded;
    {
      QuietLibraryErrors quiet;
      loaded = load(*resource, path);
    }
    if (!loaded) throw std::runtime_error("Failed to load " + path);
    it = table.try_emplace(std::move(key)).first;
    it->second.deleter = &Delete<T>;
    it->second.resource = resource.release();
  }
  ResourceEntry& entry = it->second;
  res_ptr<T> handle(this, static_cast<T*>(entry.resource));
  entry.refs.fetch_add(1);
  return handle;
}

ResourceManager::res_ptr<sf::Texture> ResourceManager::GetTexture(const std::string& path) {
  return Get<sf::Texture>(Kind::Texture, path, &LoadTexture);
}

ResourceManager::res_ptr<sf::SoundBuffer> ResourceManager::GetSoundBuffer(const std::string& path) {
  return Get<sf::SoundBuffer>(Kind::SoundBuffer, path, &LoadSoundBuffer);
}

ResourceManager::res_ptr<sf::Music> ResourceManager::GetMusic(const std::string& path) {
  return Get<sf::Music>(Kind::Music, path, &OpenMusic);
}

ResourceManager::res_ptr<sf::Font> ResourceManager::GetFont(const std::string& path) {
  return Get<sf::Font>(Kind::Font, path, &LoadFont);
}

ResourceManager::Table::iterator ResourceManager::Find(const void* resource) {
  return std::find_if(table.begin(), table.end(),
                      [resource](const auto& item) { return item.second.resource == resource; });
}

ResourceManager::Table::const_iterator ResourceManager::Find(const void* resource) const {
  return std::find_if(table.begin(), table.end(),
                      [resource](const auto& item) { return item.second.resource == resource; });
}

void ResourceManager::AddRef(void* resource) {
  auto it = Find(resource);
  if (it != table.end()) it->second.refs.fetch_add(1);
}

void ResourceManager::Release(void* resource) {
  auto it = Find(resource);
  if (it == table.end()) return;
  if (it->second.refs.fetch_sub(1) == 1 && !it->second.kept) {
    it->second.deleter(it->second.resource);
    table.erase(it);
  }
}

void ResourceManager::KeepLoaded(const res_handle& handle) {
  if (!handle.Resource() || !IsAlive(handle.Owner())) return;
  Table& table = handle.Owner()->table;
  auto it = handle.Owner()->Find(handle.Resource());
  if (it != table.end()) it->second.kept = true;
}

std::int32_t ResourceManager::UseCount(const void* resource) const {
  auto it = Find(resource);
  return it == table.end() ? 0 : it->second.refs.load();
}

bool ResourceManager::IsAlive(const ResourceManager* manager) {
  const std::vector<const ResourceManager*>& live = LiveManagers();
  return manager && std::find(live.begin(), live.end(), manager) != live.end();
}

void ResourceManager::HandleAddRef(ResourceManager* owner, void* resource) {
  if (IsAlive(owner)) owner->AddRef(resource);
}

void ResourceManager::HandleRelease(ResourceManager* owner, void* resource) {
  if (IsAlive(owner)) owner->Release(resource);
}

// Every handle is two pointers, whatever its kind: code that copies handles as
// their untyped part relies on it.
static_assert(sizeof(ResourceManager::res_ptr<sf::Texture>) == 2 * sizeof(void*));
static_assert(sizeof(ResourceManager::res_ptr<sf::Music>) == sizeof(ResourceManager::res_handle));
