#pragma once
// The script interface of the game: every named extension and preserved type,
// added to the host in start-up order (before its Init).

class ResourceManager;
class ScriptManager;

void AddScriptExtensions(ScriptManager& scripts, ResourceManager& resources);

// The ten hooks that the main loop calls.
void DeclareApplicationHooks(ScriptManager& scripts);
