/*
 * Finds out what each family registered by comparing the engine with what earlier marks saw. Mark
 * has to run after each extension registers: if one is missed, its declarations fall to the next
 * family. Global lists are read on from a saved index, object types are compared by method count,
 * and modules are known by name.
 */
#include "app/ApiListing.h"

using namespace AngelScript;

// typeMethods needs no test, as it is filled together with types.
bool ApiFamily::Empty() const {
  return types.empty() && enums.empty() && funcdefs.empty() && typedefs.empty() &&
         functions.empty() && properties.empty() && scriptClasses.empty() && addedMethods.empty();
}

void ApiListing::Mark(const std::string& name, asIScriptEngine* marked) {
  engine = marked;
  ApiFamily& family = families.emplace_back();
  family.name = name;

  // The engine's lists keep registration order, so what is past the last count is new.
  for (asUINT i = 0; i < engine->GetObjectTypeCount(); ++i) {
    asITypeInfo* type = engine->GetObjectTypeByIndex(i);
    const auto known = methods.find(type);
    if (known == methods.end()) {
      family.types.push_back(type);
      family.typeMethods.push_back(type->GetMethodCount());
    } else if (known->second < type->GetMethodCount()) {
      // With 3 methods known and 5 now, those at 3 and 4 are the added ones.
      std::vector<asIScriptFunction*> added;
      for (asUINT m = known->second; m < type->GetMethodCount(); ++m)
        added.push_back(type->GetMethodByIndex(m, false));
      family.addedMethods.emplace_back(type, std::move(added));
    }
    // Updated at every mark, or the next family would be given the same methods again.
    methods[type] = type->GetMethodCount();
  }
  for (; enums < engine->GetEnumCount(); ++enums)
    family.enums.push_back(engine->GetEnumByIndex(enums));
  for (; funcdefs < engine->GetFuncdefCount(); ++funcdefs) {
    asITypeInfo* funcdef = engine->GetFuncdefByIndex(funcdefs);
    // A type's own funcdefs are listed with the type.
    if (!funcdef->GetParentType()) family.funcdefs.push_back(funcdef);
  }
  for (; typedefs < engine->GetTypedefCount(); ++typedefs)
    family.typedefs.push_back(engine->GetTypedefByIndex(typedefs));
  for (; functions < engine->GetGlobalFunctionCount(); ++functions)
    family.functions.push_back(engine->GetGlobalFunctionByIndex(functions));
  for (; properties < engine->GetGlobalPropertyCount(); ++properties)
    family.properties.push_back(properties);
  for (asUINT i = 0; i < engine->GetModuleCount(); ++i) {
    asIScriptModule* module = engine->GetModuleByIndex(i);
    // The insert also records the name, so a module is read once, at the first mark that sees it.
    if (!modules.insert(module->GetName()).second) continue;
    for (asUINT t = 0; t < module->GetObjectTypeCount(); ++t) {
      asITypeInfo* type = module->GetObjectTypeByIndex(t);
      if (type->GetFlags() & asOBJ_SHARED) family.scriptClasses.push_back(type);
    }
  }
}

// The pointers lead into the `families` vector, so a later Mark can invalidate them by growing it.
std::vector<const ApiFamily*> ApiListing::Families() const {
  std::vector<const ApiFamily*> listed;
  for (const ApiFamily& family : families)
    if (!family.Empty()) listed.push_back(&family);
  return listed;
}
