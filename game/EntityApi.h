#pragma once
// The script side of entities: the type EntityType_t, the shared class ScriptEntity
// and the two ways a scripted entity comes into being.

#include <angelscript.h>

#include <string>

class Entity;

// What CreateScriptEntity shares with the factory it runs, as the context's user data
// user_data::kFactoryCall: the entity made for the object it asked for, so
// that a constructor failing after the base one can be undone.
struct FactoryCall {
  Entity* placed = nullptr;
};

// The declaration of "shared abstract class ScriptEntity".
extern const char* const ScriptEntitySource;

// The "Entity" extension: registers EntityType_t and builds the module "ScriptEntity".
void RegisterEntityApi(AngelScript::asIScriptEngine* engine);
// Adds the shared class to a module about to be built; true when the section was taken.
bool AddScriptEntitySection(AngelScript::asIScriptModule* module);
// Creates an object of the module's class from native code and returns its native half
// (held by the object's `mObj`), or null: no module, no such class, no default
// factory, an abstract class, one not derived from ScriptEntity, or a constructor that
// failed.
Entity* CreateScriptEntity(AngelScript::asIScriptModule* module, const char* className,
                           std::string* why = nullptr);

// The address of the object's `mObj` (property 0) when that is an EntityType_t
// handle; null for any other object.
Entity** EntityHandleOf(AngelScript::asIScriptObject* object);
