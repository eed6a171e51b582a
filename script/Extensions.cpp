/*
 * Keeps named registrations in the order they were added and runs them against an engine,
 * announcing each on standard output. A registration that throws a std::runtime_error is reported
 * and the later ones still run; an exception of another type ends the run and reaches the caller.
 */
#include <iostream>
#include <stdexcept>

#include "script/ScriptManager.h"

void ScriptManager::AddExtension(const std::string& name, Registration registration) {
  extensions.emplace_back(name, std::move(registration));
}

void ScriptManager::RunExtensions(Engine* newEngine) {
  // Indices and copies: a registration may add extensions, which would move the list.
  const std::size_t count = extensions.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = extensions[i].first;
    const Registration registration = extensions[i].second;
    std::cout << "Registering " << name << "..." << std::endl;
    try {
      registration(newEngine);
    } catch (const std::runtime_error& e) {
      const char* what = e.what();
      std::cerr << (what && what[0] != '\0' ? what : "Unknown exception") << std::endl;
      std::cout << "Failed to register " << name << std::endl;
    }
  }
}
