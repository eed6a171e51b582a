#include "script_api/Resources.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <new>
#include <string>
#include <type_traits>

#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"
#include "script_api/Namespace.h"
#include "script_api/ResourcesPreserver.h"

using namespace AngelScript;

namespace {

template <typename T>
using Handle = ResourceManager::res_ptr<T>;

template <typename T>
void Construct(void* memory) {
  new (memory) Handle<T>();
}

template <typename T>
void Destruct(Handle<T>* handle) {
  handle->~Handle<T>();
}

template <typename T>
Handle<T>& Assign(Handle<T>* handle, const Handle<T>& other) {
  *handle = other;
  return *handle;
}

// What a script takes out of a handle is a plain pointer that no count sees. A sprite or
// a text keeps it, after the handle (often a temporary) is gone, and would draw freed
// memory: a texture or font taken out stays loaded for as long as the manager lives.
// Sounds need no such care: a buffer that goes detaches its sounds.
template <typename T>
T* Get(const Handle<T>* handle) {
  if constexpr (std::is_same_v<T, sf::Texture> || std::is_same_v<T, sf::Font>)
    ResourceManager::KeepLoaded(*handle);
  return handle->get();
}

// One handle type: "Texture" with its accessor "get_Texture" giving "sf::Texture@", and so on.
template <typename T>
void RegisterHandle(asIScriptEngine* engine, const std::string& name) {
  const char* type = name.c_str();
  engine->RegisterObjectType(type, sizeof(Handle<T>), asOBJ_VALUE | asOBJ_APP_CLASS_CDAK);
  engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(Construct<T>),
                                  asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectBehaviour(type, asBEHAVE_DESTRUCT, "void f()", asFUNCTION(Destruct<T>),
                                  asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod(type, (name + "& opAssign(const " + name + "&in)").c_str(),
                               asFUNCTION(Assign<T>), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod(type, ("sf::" + name + "@ get_" + name + "()").c_str(),
                               asFUNCTION(Get<T>), asCALL_CDECL_OBJFIRST);
  engine->RegisterObjectMethod(type, ("const sf::" + name + "@ get_" + name + "() const").c_str(),
                               asFUNCTION(Get<T>), asCALL_CDECL_OBJFIRST);
}

}  // namespace

void RegisterResourcesApi(asIScriptEngine* engine, ResourceManager* manager) {
  NamespaceGuard ns(engine, "Resources");
  RegisterHandle<sf::Texture>(engine, "Texture");
  RegisterHandle<sf::SoundBuffer>(engine, "SoundBuffer");
  RegisterHandle<sf::Music>(engine, "Music");
  RegisterHandle<sf::Font>(engine, "Font");

  // Called as globals on the one manager, so scripts need no handle to it.
  engine->RegisterGlobalFunction("Texture GetTexture(const string&in)",
                                 asMETHOD(ResourceManager, GetTexture), asCALL_THISCALL_ASGLOBAL,
                                 manager);
  engine->RegisterGlobalFunction("SoundBuffer GetSoundBuffer(const string&in)",
                                 asMETHOD(ResourceManager, GetSoundBuffer),
                                 asCALL_THISCALL_ASGLOBAL, manager);
  engine->RegisterGlobalFunction("Music GetMusic(const string&in)",
                                 asMETHOD(ResourceManager, GetMusic), asCALL_THISCALL_ASGLOBAL,
                                 manager);
  engine->RegisterGlobalFunction("Font GetFont(const string&in)",
                                 asMETHOD(ResourceManager, GetFont), asCALL_THISCALL_ASGLOBAL,
                                 manager);
}

void AddResourcesExtension(ScriptManager& scripts, ResourceManager& manager) {
  ResourceManager* cache = &manager;  // a service: outlives every registration call
  scripts.AddExtension("Resources",
                       [cache](asIScriptEngine* engine) { RegisterResourcesApi(engine, cache); });
  for (const char* type : {"Font", "Texture", "SoundBuffer", "Music"})
    scripts.Tracker().AddPreservedType(type, ResourceHandlePreserver());
}
