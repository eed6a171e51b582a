#pragma once
#include <angelscript.h>

class SaveStore;
class ScriptManager;

// The "Storage" namespace: the player's saved data, bound to one store. Scripts get no
// other file access.
void RegisterStorageApi(AngelScript::asIScriptEngine* engine, SaveStore* store);
// Adds the "Storage" extension. The store outlives the host's engine.
void AddStorageExtension(ScriptManager& scripts, SaveStore& store);
