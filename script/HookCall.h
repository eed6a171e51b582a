#pragma once
// Placeholder: calling hooks with typed arguments (to be written).

template <typename... Args>
void ScriptManager::CallHook(const std::string& /*name*/, const Args&... /*args*/) {}
