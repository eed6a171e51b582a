#pragma once
// Long-lived services keyed by type, created in two phases and destroyed in a
// fixed order (the creation order, not reversed).

#include <functional>
#include <stdexcept>
#include <typeindex>
#include <utility>
#include <vector>

class ServiceRegistry {
 public:
  struct ServiceEntry {
    std::function<void*()> create;       // empty for a given instance; emptied once used
    std::function<void(void*)> destroy;  // empty for a given instance (not owned)
    void* instance = nullptr;
  };

  ServiceRegistry() = default;
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;
  ~ServiceRegistry() { DestroyAll(); }

  // Types named here are iterated first, in this order; any other type follows
  // in the order it was registered.
  void SetOrder(std::vector<std::type_index> order) { fixedOrder = std::move(order); }

  template <typename T>
  void Register() {
    if (Find(typeid(T))) return;
    ServiceEntry entry;
    entry.destroy = [](void* p) { delete static_cast<T*>(p); };
    if (servicesStarted) {
      entry.instance = new T();
    } else {
      entry.create = []() -> void* { return new T(); };
    }
    Insert(typeid(T), std::move(entry));
  }

  template <typename T>
  void RegisterInstance(T* instance) {
    if (Find(typeid(T))) return;
    ServiceEntry entry;
    entry.instance = instance;
    Insert(typeid(T), std::move(entry));
  }

  // Creates every service that has a recipe, in iteration order.
  void StartServices();

  template <typename T>
  T* Get() const {
    const ServiceEntry* entry = Find(typeid(T));
    if (!entry) throw std::out_of_range("invalid unordered_map<K, T> key");
    return static_cast<T*>(entry->instance);
  }

  bool Started() const { return servicesStarted; }

  // Destroys the owned instances in iteration order; the entries stay.
  void DestroyAll();

  std::vector<std::type_index> IterationOrder() const;

 private:
  const ServiceEntry* Find(std::type_index type) const;
  void Insert(std::type_index type, ServiceEntry entry);
  std::size_t Rank(std::type_index type) const;

  bool servicesStarted = false;
  std::vector<std::pair<std::type_index, ServiceEntry>> entries;  // kept in iteration order
  std::vector<std::type_index> fixedOrder;
};
