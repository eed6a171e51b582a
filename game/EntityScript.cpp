// Entity: the scripted half, the link to its script object and the calls into it.
#include <angelscript.h>
#include <scriptarray.h>

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <algorithm>

#include "game/Entity.h"
#include "game/EntityApi.h"
#include "script/calls/ScriptCall.h"
#include "script/calls/ScriptObjects.h"
#include "script_api/UserData.h"

using namespace AngelScript;

namespace {

// Runs the method on the object with the arguments, and the render states (when given)
// attached to the call. How the call ended is not examined here (the call helper reports
// faults): a method that is missing or fails has no effect, and its boolean result
// reads false.
template <typename... Args>
bool CallDrawingMethod(const sf::RenderStates* states, asIScriptObject* object,
                       asIScriptFunction* method, const Args&... args) {
  if (!method) return false;
  // The call holds the object: whatever the script does, it outlives the call.
  object->AddRef();
  bool result = false;
  {
    ScriptCall call(object->GetEngine(), method);
    if (call.SetObject(object)) {
      (call.Arg(args), ...);
      if (states) call.SetData<user_data::kRenderStates>(states);
      call.Run();
      result = call.ReturnBool();
    }
  }
  object->Release();
  return result;
}

template <typename... Args>
bool CallMethod(asIScriptObject* object, asIScriptFunction* method, const Args&... args) {
  return CallDrawingMethod(nullptr, object, method, args...);
}

asIScriptFunction* Method(asIScriptObject* object, const char* declaration) {
  return object->GetObjectType()->GetMethodByDecl(declaration, true);
}

asITypeInfo* ByteArrayType(asIScriptEngine* engine) {
  return engine->GetTypeInfoByDecl("array<int8>");
}

}  // namespace

void Entity::Link(asIScriptObject* object) {
  // A reload without the object's class: the old build's code must not run on, so the
  // entity rests until a later build brings the class back and links it again.
  if (!object) {
    inert = IsLinked();
    return;
  }
  if (object == scriptObject) return;
  Entity** newHandle = EntityHandleOf(object);
  if (!newHandle) {
    // A copy that is no entity cannot take the old object's place, which must not run
    // on. Held, it is followed into the next build, which may make it an entity again.
    inert = IsLinked();
    if (inert && object != standIn) {
      object->AddRef();
      LetGoOfStandIn();
      standIn = object;
    }
    return;
  }
  if (RunsItsDestructor(object)) return;
  asILockableSharedBool* newFlag = object->GetWeakRefFlag();
  if (!newFlag || newFlag->Get()) return;
  newFlag->AddRef();

  asIScriptObject* old = scriptObject;
  asILockableSharedBool* oldFlag = weakFlag;
  Entity* replaced = nullptr;
  int references = 1;  // a first link holds the object once
  if (IsAlive()) {
    // The handle moves, with its count, from the old object to the new one.
    if (Entity** oldHandle = EntityHandleOf(old)) {
      replaced = *newHandle;
      *newHandle = *oldHandle;
      *oldHandle = nullptr;
    }
    references = (linkHold ? 1 : 0) + handleRefs;
  } else {
    old = nullptr;  // a dead object may be gone: nothing of it is touched
    linkHold = true;
    handleRefs = 0;
  }
  for (int i = 0; i < references; ++i) object->AddRef();

  weakFlag = newFlag;
  scriptObject = object;
  inert = false;
  typeName = object->GetObjectType()->GetName();
  drawMethod = Method(object, "void Draw(sf::Renderer@)");
  tickMethod = Method(object, "void Tick(const Timespan&in)");
  updateMethod = Method(object, "void Update(const Timespan&in)");
  robotEnterMethod = Method(object, "void OnRobotEnter()");

  // Let go of the old object only now: its destruction may run script code.
  LetGoOfStandIn();
  if (oldFlag) oldFlag->Release();
  if (old)
    for (int i = 0; i < references; ++i) old->Release();
  // A handle the new object held already (a reload assigns the kept entity to the
  // copy) was counted like any other: its count goes now.
  if (replaced) replaced->Release();
}

void Entity::Tick(const Timespan& step) {
  if (!IsAlive() || inert) return;
  CallMethod(scriptObject, tickMethod, step);
}

void Entity::Update(const Timespan& elapsed) {
  if (!IsAlive() || inert) return;
  CallMethod(scriptObject, updateMethod, elapsed);
}

void Entity::NoteRobot(bool inReach) {
  const bool entered = inReach && !robotInReach;
  robotInReach = inReach;
  if (!entered || !IsAlive() || inert) return;
  CallMethod(scriptObject, robotEnterMethod);
}

void Entity::draw(sf::RenderTarget& target, sf::RenderStates states) const {
  if (!IsAlive() || inert) return;
  states.transform *= getTransform();
  CallDrawingMethod(&states, scriptObject, drawMethod, &target);
}

bool Entity::Serialize(char* buffer, unsigned length) {
  if (!IsAlive() || inert) return true;
  asITypeInfo* type = ByteArrayType(scriptObject->GetEngine());
  if (!type) return false;
  const signed char zero = 0;
  CScriptArray* array = CScriptArray::Create(type, length, const_cast<signed char*>(&zero));
  if (!array) return false;
  const bool result =
      CallMethod(scriptObject, Method(scriptObject, "bool Serialize(array<int8>@)"), array);
  // The script may have resized the array: only what both sides have is copied.
  const unsigned count = std::min(array->GetSize(), length);
  for (unsigned i = 0; i < count; ++i) buffer[i] = *static_cast<const char*>(array->At(i));
  array->Release();
  return result;
}

bool Entity::Deserialize(const char* data, unsigned length) {
  if (!IsAlive() || inert) return true;
  asITypeInfo* type = ByteArrayType(scriptObject->GetEngine());
  if (!type) return false;
  CScriptArray* array = CScriptArray::Create(type, length);
  if (!array) return false;
  for (unsigned i = 0; i < length; ++i) *static_cast<char*>(array->At(i)) = data[i];
  const bool result =
      CallMethod(scriptObject, Method(scriptObject, "bool Deserialize(const array<int8>@)"), array);
  array->Release();
  return result;
}
