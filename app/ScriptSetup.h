#pragma once
// The script interface of the game: every named extension and preserved type,
// added to the host in start-up order (before its Init).

class ResourceManager;
class SaveStore;
class ScriptManager;

// Everything but the saved data.
void AddScriptExtensions(ScriptManager& scripts, ResourceManager& resources);
// Everything, the "Storage" namespace on `saved` last. Both stores outlive the host's engine.
void AddScriptExtensions(ScriptManager& scripts, ResourceManager& resources, SaveStore& saved);

// The ten hooks that the main loop calls.
void DeclareApplicationHooks(ScriptManager& scripts);
