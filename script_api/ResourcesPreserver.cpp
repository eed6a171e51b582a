#include "script_api/ResourcesPreserver.h"

#include "resources/ResourceManager.h"
#include "script/reload/Preservers.h"

ScriptManager::PreserverFactory ResourceHandlePreserver() {
  return [] { return new ScriptManager::CSimpleType<ResourceManager::res_handle>(); };
}
