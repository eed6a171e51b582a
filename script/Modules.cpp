/*
 * Holds the pre-build callback for the manager. The load calls report false, no name counts as
 * loaded, and unloading changes nothing.
 */
#include "script/ScriptManager.h"

bool ScriptManager::LoadFromFile(const std::string&) { return false; }
bool ScriptManager::LoadFromStream(const std::string&, sf::InputStream&) { return false; }
bool ScriptManager::LoadFromMemory(const std::string&, const char*, std::size_t) { return false; }
bool ScriptManager::IsLoaded(const std::string&) const { return false; }
void ScriptManager::Unload(const std::string&) {}
void ScriptManager::SetPreBuildCallback(PreBuildCallback callback) {
  preBuildCallback = std::move(callback);
}
