// EntityType_t, the shared class ScriptEntity, and creating scripted entities.
#include "game/EntityApi.h"

#include <SFML/System/Vector2.hpp>
#include <cstring>
#include <string>

#include "game/Entity.h"
#include "game/Level.h"
#include "game/UserData.h"
#include "script/calls/ScriptCall.h"
#include "script/host/ScriptManager.h"
#include "script/host/UserData.h"

using namespace AngelScript;

// Accessors are called by name: the engine may or may not take get_/set_ pairs as
// properties, and where it does, the property Scale hides the method Scale, which is
// therefore done through the accessors.
const char* const ScriptEntitySource = R"(shared abstract class ScriptEntity
{
	private EntityType_t @mObj;

	EntityType_t@ opImplCast() { return mObj; }

	ScriptEntity() { @mObj = EntityType_t(); }

	void Tick(const Timespan&in) { print("I am base\n"); }
	void Update(const Timespan&in) {}
	void Draw(sf::Renderer@) {}
	void OnRobotEnter() {}
	bool Serialize(array<int8>@) { return true; }
	bool Deserialize(const array<int8>@) { return true; }

	float get_Radius() const final { return mObj.get_Radius(); }
	void set_Radius(float value) final { mObj.set_Radius(value); }
	bool get_Completed() const final { return mObj.get_Completed(); }
	void set_Completed(bool value) final { mObj.set_Completed(value); }
	bool get_Goal() const final { return mObj.get_Goal(); }
	void set_Goal(bool value) final { mObj.set_Goal(value); }
	bool get_Solid() const final { return mObj.get_Solid(); }
	void set_Solid(bool value) final { mObj.set_Solid(value); }
	sf::Vec2 get_Origin() const final { return mObj.get_Origin(); }
	void set_Origin(sf::Vec2 value) final { mObj.set_Origin(value); }
	sf::Vec2 get_Position() const final { return mObj.get_Position(); }
	void set_Position(sf::Vec2 value) final { mObj.set_Position(value); }
	sf::Vec2 get_Scale() const final { return mObj.get_Scale(); }
	void set_Scale(sf::Vec2 value) final { mObj.set_Scale(value); }
	float get_Rotation() const final { return mObj.get_Rotation(); }
	void set_Rotation(float value) final { mObj.set_Rotation(value); }

	void Move(const sf::Vec2&in v) final { mObj.Move(v); }
	void Scale(const sf::Vec2&in v) final
	{
		sf::Vec2 s = mObj.get_Scale();
		mObj.set_Scale(sf::Vec2(s.X * v.X, s.Y * v.Y));
	}
	void Rotate(float r) final { mObj.Rotate(r); }
	bool IsBlocked(const sf::Vec2&in v) const final { return mObj.IsBlocked(v); }
}
)";

namespace {

constexpr const char* kSectionName = "ScriptEntity";
constexpr const char* kClassName = "ScriptEntity";
constexpr const char* kNotAnEntity = "the class is not derived from ScriptEntity";

// Every frame but the entry function (the factory) runs on the object: it is the one
// the native caller asked for, not an entity that its constructor creates in turn.
bool IsOutermostObject(asIScriptContext* context, void* object) {
  // Level 0 is the innermost frame and the last level is the entry function. For a derived class
  // with its own constructor the stack is base constructor, derived constructor, factory: levels
  // is 3, so frames 0 and 1 are compared and frame 2, which has no object, is left out.
  const asUINT levels = context->GetCallstackSize();
  // Written as level + 1 < levels because asUINT is unsigned: levels - 1 would wrap round on an
  // empty call stack.
  for (asUINT level = 0; level + 1 < levels; ++level)
    if (context->GetThisPointer(level) != object) return false;
  return true;
}

Entity* Factory() {
  asIScriptContext* context = asGetActiveContext();
  asIScriptFunction* function = context ? context->GetFunction(0) : nullptr;
  asITypeInfo* owner = function ? function->GetObjectType() : nullptr;
  if (!owner || std::strcmp(owner->GetName(), kClassName) != 0) {
    if (context) context->SetException("You can't create this object manually");
    return nullptr;
  }
  auto* object = static_cast<asIScriptObject*>(context->GetThisPointer(0));
  asIScriptEngine* engine = context->GetEngine();
  FactoryCall* call = user_data::Get<user_data::kFactoryCall>(context);
  const bool placedByCaller = call && IsOutermostObject(context, object);
  Level* level = user_data::Get<user_data::kLevel>(engine);
  if (!placedByCaller && !level) {
    // Nothing would ever end the entity: it is refused before it exists.
    context->SetException("An entity can only be created while a level is current");
    return nullptr;
  }

  auto* entity = new Entity();
  entity->Link(object);
  if (!entity->IsLinked()) {
    entity->Release();
    context->SetException("You can't create this object manually");
    return nullptr;
  }
  if (ScriptManager* host = user_data::Get<user_data::kHost>(engine))
    // The entity keeps its object: told when a reload leaves no class for it, or a class
    // of that name that is no longer an entity (the entity then rests as well).
    host->Tracker().TrackObject(
        object, [entity](asIScriptObject* copy) { entity->Link(copy); },
        ReloadTracker::Holder::kKeepsIt,
        [](asIScriptObject* copy) -> std::string {
          // What Link takes: a class that reaches its entity as ScriptEntity's do.
          return EntityHandleOf(copy) ? std::string() : kNotAnEntity;
        });
  if (placedByCaller)
    call->placed = entity;
  else
    level->AddEntity(entity);
  return entity;
}

// These wrappers take the entity as first parameter, as OBJFIRST requires. Getters that return a
// reference point into the entity, so the result is valid only as long as the entity is.
const sf::Vector2f& GetOrigin(const Entity& e) { return e.getOrigin(); }
void SetOrigin(Entity& e, const sf::Vector2f& v) { e.setOrigin(v); }
const sf::Vector2f& GetPosition(const Entity& e) { return e.getPosition(); }
void SetPosition(Entity& e, const sf::Vector2f& v) { e.setPosition(v); }
const sf::Vector2f& GetScale(const Entity& e) { return e.getScale(); }
void SetScale(Entity& e, const sf::Vector2f& v) { e.setScale(v); }
float GetRotation(const Entity& e) { return e.getRotation(); }
void SetRotation(Entity& e, float degrees) { e.setRotation(degrees); }
// Goes through Entity::Move, which stops at blocked cells; SetPosition places the entity without
// that check.
void Move(Entity& e, const sf::Vector2f& offset) { e.Move(offset); }
void Rotate(Entity& e, float degrees) { e.rotate(degrees); }
void Scale(Entity& e, const sf::Vector2f& factors) { e.scale(factors); }
float GetRadius(const Entity& e) { return e.radius; }
void SetRadius(Entity& e, float radius) { e.radius = radius; }
// Completed and goal are read through virtual methods but written straight to the fields, so a
// subclass that overrides the query decides what scripts see.
bool GetCompleted(const Entity& e) { return e.IsCompleted(); }
void SetCompleted(Entity& e, bool completed) { e.completed = completed; }
bool GetGoal(const Entity& e) { return e.IsGoal(); }
void SetGoal(Entity& e, bool goal) { e.goal = goal; }
bool GetSolid(const Entity& e) { return e.solid; }
void SetSolid(Entity& e, bool solid) { e.solid = solid; }
bool EntityIsBlocked(const Entity& e, const sf::Vector2f& point) { return IsBlocked(e, point); }

}  // namespace

// Expands to two arguments, the function pointer and the convention that passes the object as
// first parameter.
#define OBJFIRST(f) asFUNCTION(f), asCALL_CDECL_OBJFIRST

// The order matters: the type comes before its behaviours and methods, and all of them before the
// module is built, because ScriptEntitySource uses them. The other types in these declarations,
// such as sf::Vec2, must be registered before this is called.
void RegisterEntityApi(asIScriptEngine* e) {
  const char* t = "EntityType_t";
  e->RegisterObjectType(t, 0, asOBJ_REF);
  e->RegisterObjectBehaviour(t, asBEHAVE_FACTORY, "EntityType_t @f()", asFUNCTION(Factory),
                             asCALL_CDECL);
  e->RegisterObjectBehaviour(t, asBEHAVE_ADDREF, "void f()", asMETHOD(Entity, AddRef),
                             asCALL_THISCALL);
  e->RegisterObjectBehaviour(t, asBEHAVE_RELEASE, "void f()", asMETHOD(Entity, Release),
                             asCALL_THISCALL);
  e->RegisterObjectMethod(t, "const sf::Vec2& get_Origin() const", OBJFIRST(GetOrigin));
  e->RegisterObjectMethod(t, "void set_Origin(const sf::Vec2&in)", OBJFIRST(SetOrigin));
  e->RegisterObjectMethod(t, "const sf::Vec2& get_Position() const", OBJFIRST(GetPosition));
  e->RegisterObjectMethod(t, "void set_Position(const sf::Vec2&in)", OBJFIRST(SetPosition));
  e->RegisterObjectMethod(t, "const sf::Vec2& get_Scale() const", OBJFIRST(GetScale));
  e->RegisterObjectMethod(t, "void set_Scale(const sf::Vec2&in)", OBJFIRST(SetScale));
  e->RegisterObjectMethod(t, "float get_Rotation() const", OBJFIRST(GetRotation));
  e->RegisterObjectMethod(t, "void set_Rotation(float)", OBJFIRST(SetRotation));
  e->RegisterObjectMethod(t, "void Move(const sf::Vec2&in)", OBJFIRST(Move));
  e->RegisterObjectMethod(t, "void Rotate(float)", OBJFIRST(Rotate));
  e->RegisterObjectMethod(t, "void Scale(const sf::Vec2&in)", OBJFIRST(Scale));
  e->RegisterObjectMethod(t, "float get_Radius() const", OBJFIRST(GetRadius));
  e->RegisterObjectMethod(t, "void set_Radius(float)", OBJFIRST(SetRadius));
  e->RegisterObjectMethod(t, "bool get_Completed() const", OBJFIRST(GetCompleted));
  // The default argument lets a script write set_Completed() to mean true; set_Goal and set_Solid
  // work the same way.
  e->RegisterObjectMethod(t, "void set_Completed(bool=true)", OBJFIRST(SetCompleted));
  e->RegisterObjectMethod(t, "bool get_Goal() const", OBJFIRST(GetGoal));
  e->RegisterObjectMethod(t, "void set_Goal(bool=true)", OBJFIRST(SetGoal));
  e->RegisterObjectMethod(t, "bool get_Solid() const", OBJFIRST(GetSolid));
  e->RegisterObjectMethod(t, "void set_Solid(bool=true)", OBJFIRST(SetSolid));
  e->RegisterObjectMethod(t, "bool IsBlocked(const sf::Vec2&in) const", OBJFIRST(EntityIsBlocked));

  // A module of its own keeps the shared class alive whatever other modules come and go.
  if (asIScriptModule* old = e->GetModule(kSectionName, asGM_ONLY_IF_EXISTS)) old->Discard();
  asIScriptModule* module = e->GetModule(kSectionName, asGM_ALWAYS_CREATE);
  AddScriptEntitySection(module);
  module->Build();
}

// Also serves as the pre-build callback set by GameState, which is why it takes a module and
// returns a bool. Adding the section only stores the source; errors in it appear when the module
// is built.
bool AddScriptEntitySection(asIScriptModule* module) {
  if (!module) return false;
  return module->AddScriptSection(kSectionName, ScriptEntitySource, std::strlen(ScriptEntitySource),
                                  0) >= 0;
}

// Returns the address of the handle, not the entity, so that Entity::Link can move the handle from
// one object to another. The handle found there may itself be null. Inherited properties come
// first, so `mObj` is property 0 in derived classes too.
Entity** EntityHandleOf(asIScriptObject* object) {
  if (!object) return nullptr;
  asITypeInfo* type = object->GetObjectType();
  int typeId = 0;
  if (!type || type->GetPropertyCount() == 0 || type->GetProperty(0, nullptr, &typeId) < 0)
    return nullptr;
  if (!(typeId & asTYPEID_OBJHANDLE)) return nullptr;
  asITypeInfo* handleType = object->GetEngine()->GetTypeInfoById(typeId);
  if (!handleType || std::strcmp(handleType->GetName(), "EntityType_t") != 0 ||
      std::strcmp(handleType->GetNamespace(), "") != 0)
    return nullptr;
  // For a handle property the engine gives the address of the stored pointer, hence the double
  // pointer.
  return static_cast<Entity**>(object->GetAddressOfProperty(0));
}

namespace {

// Checked before anything runs: no constructor of an unrelated class is called.
bool DerivesFromScriptEntity(asITypeInfo* type) {
  // Starts at the class itself and climbs to the root. For a Door derived from ScriptEntity the
  // first round fails and the second succeeds. An unshared class of the same name does not count.
  for (asITypeInfo* t = type; t; t = t->GetBaseType())
    if (std::strcmp(t->GetName(), kClassName) == 0 && (t->GetFlags() & asOBJ_SHARED)) return true;
  return false;
}

}  // namespace

Entity* CreateScriptEntity(asIScriptModule* module, const char* className, std::string* why) {
  const auto refuse = [why](const std::string& reason) -> Entity* {
    if (why) *why = reason;
    return nullptr;
  };
  if (!module) return refuse("its script did not load");
  if (!className) return refuse("it names no class");
  asITypeInfo* type = module->GetTypeInfoByName(className);
  if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT)) return refuse("no such class");
  // An abstract class still has a factory that the engine would run.
  if (type->GetFlags() & asOBJ_ABSTRACT) return refuse("the class is abstract");
  if (!DerivesFromScriptEntity(type)) return refuse(kNotAnEntity);
  const std::string declaration = std::string(className) + " @" + className + "()";
  asIScriptFunction* factory = type->GetFactoryByDecl(declaration.c_str());
  if (!factory) return refuse("the class has no constructor without arguments");

  FactoryCall call;
  Entity* entity = nullptr;
  {
    ScriptCall factoryCall(module->GetEngine(), factory);
    factoryCall.SetData<user_data::kFactoryCall>(&call);
    factoryCall.Run();
    auto* object = static_cast<asIScriptObject*>(factoryCall.ReturnObject());
    Entity** handle = EntityHandleOf(object);
    // The object's link to its entity keeps it alive once the call lets go.
    if (handle && *handle && (*handle)->ScriptObject() == object) entity = *handle;
  }
  if (!entity && why) *why = "its constructor failed";
  if (!entity && call.placed) {
    // The constructor failed after the base one: the half-built object and its entity
    // hold each other, and nothing else would ever end them.
    call.placed->HoldForLevel();
    call.placed->EndForLevel();
  }
  return entity;
}
