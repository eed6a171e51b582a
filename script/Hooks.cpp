/*
 * Records hook declarations by name; emplace keeps the first when a name is declared again.
 */
#include "script/ScriptManager.h"

void ScriptManager::DeclareHook(const std::string& name, const std::string& declaration) {
  hookDeclarations.emplace(name, declaration);
}
