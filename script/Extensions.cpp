#include "script/ScriptManager.h"

void ScriptManager::AddExtension(const std::string& name, Registration registration) {
  extensions.emplace_back(name, std::move(registration));
}
