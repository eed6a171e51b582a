#include "script/ScriptManager.h"

void ScriptManager::AddPreservedType(const std::string& name, PreserverFactory factory) {
  preservedTypes[name] = std::move(factory);
}
void ScriptManager::TrackObject(AngelScript::asIScriptObject*, ReplacedCallback) {}
void ScriptManager::UntrackObject(AngelScript::asIScriptObject*) {}
