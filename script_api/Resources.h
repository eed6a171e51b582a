#pragma once
#include <angelscript.h>

class ResourceManager;
class ScriptManager;

// The "Resources" namespace and its handle types, bound to one manager.
void RegisterResourcesApi(AngelScript::asIScriptEngine* engine, ResourceManager* manager);
// Adds the "Resources" extension and the preserved types "Font", "Texture",
// "SoundBuffer" and "Music".
void AddResourcesExtension(ScriptManager& scripts, ResourceManager& manager);
