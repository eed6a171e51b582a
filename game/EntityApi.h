#pragma once
// The script side of entities: the type EntityType_t, the shared class ScriptEntity
// and the two ways a scripted entity comes into being.

#include <angelscript.h>

class Entity;

// Engine and context user data through which native code called from scripts finds
// its surroundings.
constexpr AngelScript::asPWORD kHostUserData = 17735;          // engine: the ScriptManager
constexpr AngelScript::asPWORD kLevelUserData = 7911;          // engine: the current Level, or null
constexpr AngelScript::asPWORD kFactoryCallUserData = 7879;    // context: 1 in CreateScriptEntity
constexpr AngelScript::asPWORD kEntityStatesUserData = 22343;  // context: sf::RenderStates*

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
Entity* CreateScriptEntity(AngelScript::asIScriptModule* module, const char* className);

// The address of the object's `mObj` (property 0) when that is an EntityType_t
// handle; null for any other object.
Entity** EntityHandleOf(AngelScript::asIScriptObject* object);
