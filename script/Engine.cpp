#include "script/ScriptManager.h"

using namespace AngelScript;

ScriptManager::ScriptManager() = default;
ScriptManager::~ScriptManager() = default;

void ScriptManager::Init() {
  engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
}

void ScriptManager::MessageCallback(const asSMessageInfo*, void*) {}
