// The native half of an entity: counting, movement and the wall test.
#include "game/Entity.h"

#include <angelscript.h>

#include "game/EntityApi.h"
#include "game/Level.h"
#include "script/ScriptManager.h"

using namespace AngelScript;

Entity::Entity() = default;

Entity::~Entity() {
  if (IsAlive()) {
    // Only a miscount gets here: the object's own handle keeps its entity alive.
    // The object must not be left with a handle to freed memory, nor the host with a
    // callback into it.
    if (Entity** handle = EntityHandleOf(scriptObject))
      if (*handle == this) *handle = nullptr;
    auto* host = static_cast<ScriptManager*>(scriptObject->GetEngine()->GetUserData(kHostUserData));
    if (host) host->UntrackObject(scriptObject);
    LetGoOfObject();
  }
  if (weakFlag) weakFlag->Release();
}

void Entity::LetGoOfObject() {
  asIScriptObject* object = scriptObject;
  int references = (linkHold ? 1 : 0) + handleRefs;
  linkHold = false;
  handleRefs = 0;
  while (references-- > 0) object->Release();
}

bool Entity::IsAlive() const { return weakFlag && !weakFlag->Get(); }

const std::string& Entity::TypeName() const {
  static const std::string kEntity = "Entity";
  return IsLinked() ? typeName : kEntity;
}

bool Entity::IsScripted() const { return IsLinked(); }
bool Entity::IsGoal() const { return goal; }
bool Entity::IsCompleted() const { return completed; }
void Entity::OnAdded() {}

int Entity::AddRef() {
  if (IsAlive()) {
    scriptObject->AddRef();
    ++handleRefs;
  }
  return ++refCount;
}

int Entity::Release() {
  // The caller's count stays until the object is released: if that destroys the
  // object, its own handle's release cannot bring the count to zero under us.
  if (IsAlive() && handleRefs > 0) {
    --handleRefs;
    scriptObject->Release();
  }
  const int left = --refCount;
  if (left == 0) delete this;
  return left;
}

void Entity::HoldForLevel() { ++refCount; }

void Entity::EndForLevel() {
  level = nullptr;
  if (IsAlive() && linkHold) {
    linkHold = false;
    // May destroy the object; its handle's count goes, the level's stays.
    scriptObject->Release();
  }
  if (--refCount == 0) delete this;
}

void Entity::Move(const sf::Vector2f& offset) {
  if (!level) return;
  const sf::Vector2f position = getPosition();
  const sf::Vector2f probe(position.x + offset.x * radius, position.y + offset.y * radius);
  if (!level->CellBlocked(level->CellOf(probe.x), level->CellOf(probe.y))) move(offset);
}

bool IsBlocked(const Entity& entity, const sf::Vector2f& point) {
  const Level* level = entity.level;
  if (!level) return true;
  return level->CellBlocked(level->CellOf(point.x), level->CellOf(point.y));
}
