/*
 * Hooks the resource cache into the script host: one named extension, plus preservers for four
 * resource types used when scripts reload.
 */
#include "resources/ResourcesApi.h"

#include "resources/HandlePreserver.h"
#include "resources/ResourceManager.h"
#include "script/ScriptManager.h"

// Placeholder registration (to be written).
void RegisterResourcesApi(AngelScript::asIScriptEngine*, ResourceManager*) {}

void AddResourcesExtension(ScriptManager& scripts, ResourceManager& manager) {
  ResourceManager* cache = &manager;  // a service: outlives every registration call
  scripts.AddExtension("Resources", [cache](AngelScript::asIScriptEngine* engine) {
    RegisterResourcesApi(engine, cache);
  });
  // These names key the host's table of preserved types, so adding one again replaces its earlier
  // factory.
  for (const char* type : {"Font", "Texture", "SoundBuffer", "Music"})
    scripts.AddPreservedType(type, ResourceHandlePreserver());
}
