/*
 * Keeps services in an ordered list, creates them from their recipes and destroys them again.
 * Insert fixes the position of each entry, and starting and destroying both walk the list from
 * front to back.
 */
#include "app/ServiceRegistry.h"

#include <algorithm>

void ServiceRegistry::StartServices() {
  servicesStarted = true;
  for (auto& [type, entry] : entries) {
    // An instance without a recipe is kept as it is, so a second start leaves running services
    // alone.
    if (entry.instance && !entry.create) continue;
    if (entry.instance && entry.destroy) entry.destroy(entry.instance);
    std::function<void*()> create = std::move(entry.create);
    // A moved-from std::function has no specified content, so it is emptied explicitly.
    entry.create = nullptr;
    entry.instance = create();  // an empty recipe throws std::bad_function_call
  }
}

void ServiceRegistry::DestroyAll() {
  for (auto& [type, entry] : entries) {
    if (entry.instance && entry.destroy) {
      entry.destroy(entry.instance);
      // Cleared so that a second call does not destroy it again.
      entry.instance = nullptr;
    }
  }
}

std::vector<std::type_index> ServiceRegistry::IterationOrder() const {
  std::vector<std::type_index> order;
  for (const auto& [type, entry] : entries) order.push_back(type);
  return order;
}

const ServiceRegistry::ServiceEntry* ServiceRegistry::Find(std::type_index type) const {
  for (const auto& [t, entry] : entries)
    if (t == type) return &entry;
  return nullptr;
}

// Types outside the fixed order share the rank after its last: with three fixed types they get 3.
std::size_t ServiceRegistry::Rank(std::type_index type) const {
  auto it = std::find(fixedOrder.begin(), fixedOrder.end(), type);
  return it == fixedOrder.end() ? fixedOrder.size()
                                : static_cast<std::size_t>(it - fixedOrder.begin());
}

void ServiceRegistry::Insert(std::type_index type, ServiceEntry entry) {
  // Stable: equal ranks (types outside the fixed order) keep registration order.
  std::size_t rank = Rank(type);
  auto pos = std::find_if(entries.begin(), entries.end(),
                          [&](const auto& e) { return Rank(e.first) > rank; });
  entries.insert(pos, {type, std::move(entry)});
}
