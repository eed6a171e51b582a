/*
 * Publishes a fixed table of SaveStore methods to scripts as global functions, all working on one
 * store object. AddStorageExtension gives the script manager a callback holding the store's
 * address, and when that runs with an engine, RegisterStorageApi binds each table entry to the
 * address. The store is neither owned nor copied here.
 */
#include "script_api/Storage.h"

#include "script/host/ScriptManager.h"
#include "script_api/Namespace.h"
#include "storage/SaveStore.h"

using namespace AngelScript;

void RegisterStorageApi(asIScriptEngine* e, SaveStore* store) {
  // Each one is a method of the one store, seen by scripts as a plain function.
  const struct {
    // The leading :: in these declarations names the global string type, whatever namespace is in
    // force.
    const char* declaration;
    asSFuncPtr method;
  } functions[] = {
      {"bool Has(const ::string&in key)", asMETHOD(SaveStore, Has)},
      {"void Remove(const ::string&in key)", asMETHOD(SaveStore, Remove)},
      {"void SetString(const ::string&in key, const ::string&in value)",
       asMETHOD(SaveStore, SetString)},
      {"::string GetString(const ::string&in key, const ::string&in fallback = \"\")",
       asMETHOD(SaveStore, GetString)},
      {"void SetInt(const ::string&in key, int64 value)", asMETHOD(SaveStore, SetInt)},
      {"int64 GetInt(const ::string&in key, int64 fallback = 0)", asMETHOD(SaveStore, GetInt)},
      {"void SetFloat(const ::string&in key, double value)", asMETHOD(SaveStore, SetFloat)},
      {"double GetFloat(const ::string&in key, double fallback = 0)",
       asMETHOD(SaveStore, GetFloat)},
      {"void SetBool(const ::string&in key, bool value)", asMETHOD(SaveStore, SetBool)},
      {"bool GetBool(const ::string&in key, bool fallback = false)", asMETHOD(SaveStore, GetBool)},
      {"bool LostOnLoad()", asMETHOD(SaveStore, LostOnLoad)},
  };
  NamespaceGuard ns(e, "Storage");
  // This calling convention makes the engine pass the store as the method's this pointer.
  for (const auto& function : functions)
    e->RegisterGlobalFunction(function.declaration, function.method, asCALL_THISCALL_ASGLOBAL,
                              store);
}

void AddStorageExtension(ScriptManager& scripts, SaveStore& store) {
  // The lambda keeps a pointer; capturing the parameter by value would copy the store itself.
  SaveStore* saved = &store;
  scripts.AddExtension("Storage", [saved](asIScriptEngine* e) { RegisterStorageApi(e, saved); });
}
