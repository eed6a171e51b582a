/*
 * Puts together what scripts can use: extensions that register with the engine, handlers for
 * preserved types, and the hooks. ScriptInterface shows the order of calls: the extensions go in
 * before the host's Init, the hooks are declared after it.
 */
#include "app/ScriptSetup.h"

#include <scriptmath.h>

#include <string>

#include "app/ApplicationHooks.h"
#include "game/EntityApi.h"
#include "game/GameStateApi.h"
#include "script/host/Printing.h"
#include "script/host/ScriptManager.h"
#include "script/reload/Preservers.h"
#include "script/types/ScriptArray.h"
#include "script/types/ScriptDictionary.h"
#include "script/types/ScriptString.h"
#include "script/types/StringUtils.h"
#include "script_api/BindingTable.h"
#include "script_api/MathTypes.h"
#include "script_api/Random.h"
#include "script_api/Resources.h"
#include "script_api/Storage.h"
#include "script_api/Time.h"

using namespace AngelScript;

// The names matter beyond this function: ScriptInterface's observer receives them and lists each
// extension's additions under its name.
void AddScriptExtensions(ScriptManager& scripts, ResourceManager& resources) {
  scripts.AddExtension("Array", [](asIScriptEngine* e) { RegisterArray(e, true); });
  // Keyed by the type's name in scripts, not by the extension's; the lambda makes a new handler on
  // each call.
  scripts.Tracker().AddPreservedType("array", [] { return new CArrayType(); });
  scripts.AddExtension("Math", [](asIScriptEngine* e) { RegisterScriptMath(e); });
  scripts.AddExtension("String", &RegisterString);
  scripts.Tracker().AddPreservedType("string", [] { return new CSimpleType<std::string>(); });
  scripts.AddExtension("String Utils", &RegisterStringUtils);
  scripts.AddExtension("Printing", [](asIScriptEngine* e) { RegisterPrinting(e); });
  scripts.AddExtension("Math types", &RegisterMathTypes);
  AddTimeExtension(scripts);
  InstallBindingTable(scripts);
  AddResourcesExtension(scripts, resources);
  scripts.AddExtension("Entity", &RegisterEntityApi);
  scripts.AddExtension("Game state", &RegisterGameStateApi);
  scripts.AddExtension("Dictionary", &RegisterDictionary);
  scripts.Tracker().AddPreservedType("dictionary", [] { return new CDictionaryType(); });
  scripts.Tracker().AddPreservedType("dictionaryValue", [] { return new CDictionaryValueType(); });
  scripts.AddExtension("Random", &RegisterRandomApi);
}

// Includes the shorter overload, so a host needs one of the two; calling both would add the shared
// extensions twice.
void AddScriptExtensions(ScriptManager& scripts, ResourceManager& resources, SaveStore& saved) {
  AddScriptExtensions(scripts, resources);
  AddStorageExtension(scripts, saved);
}

void DeclareApplicationHooks(ScriptManager& scripts) {
  // Driven by the table, so a hook added there is declared with no change here.
  for (const HookInfo& hook : kApplicationHooks)
    scripts.Hooks().Declare(hook.name, hook.declaration);
}
