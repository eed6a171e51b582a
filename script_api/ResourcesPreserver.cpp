/*
 * Gives the reload tracker a factory whose preservers copy resource handles as a plain res_handle.
 */
#include "script_api/ResourcesPreserver.h"

#include "resources/ResourceManager.h"
#include "script/reload/Preservers.h"

ReloadTracker::PreserverFactory ResourceHandlePreserver() {
  return [] { return new CSimpleType<ResourceManager::res_handle>(); };
}
