// The native half of an entity: counting, movement and the wall test.
#include "game/Entity.h"

#include <angelscript.h>

#include <cmath>

#include "game/Board.h"
#include "game/EntityApi.h"
#include "script/host/ScriptManager.h"
#include "script/host/UserData.h"

using namespace AngelScript;

Entity::Entity() = default;

Entity::~Entity() {
  LetGoOfStandIn();
  if (IsAlive()) {
    // Only a miscount gets here: the object's own handle keeps its entity alive.
    // The object must not be left with a handle to freed memory, nor the host with a
    // callback into it.
    if (Entity** handle = EntityHandleOf(scriptObject))
      if (*handle == this) *handle = nullptr;
    if (ScriptManager* host = user_data::Get<user_data::kHost>(scriptObject->GetEngine()))
      host->Tracker().UntrackObject(scriptObject);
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

void Entity::LetGoOfStandIn() {
  asIScriptObject* copy = standIn;
  if (!copy) return;
  standIn = nullptr;
  // The host's callback names this entity: it must not outlive the hold.
  if (ScriptManager* host = user_data::Get<user_data::kHost>(copy->GetEngine()))
    host->Tracker().UntrackObject(copy);
  copy->Release();
}

bool Entity::IsAlive() const { return weakFlag && !weakFlag->Get(); }

const std::string& Entity::TypeName() const {
  static const std::string kEntity = "Entity";
  return IsLinked() ? typeName : kEntity;
}

bool Entity::IsScripted() const { return IsLinked(); }
bool Entity::IsGoal() const { return goal; }
bool Entity::IsCompleted() const { return completed; }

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
  board = nullptr;
  LetGoOfStandIn();  // an ended entity is never linked again
  if (IsAlive() && linkHold) {
    linkHold = false;
    // May destroy the object; its handle's count goes, the level's stays.
    scriptObject->Release();
  }
  if (--refCount == 0) delete this;
}

void Entity::Move(const sf::Vector2f& offset) {
  if (!board) return;
  const sf::Vector2f position = getPosition();
  const sf::Vector2f probe(position.x + offset.x * radius, position.y + offset.y * radius);
  if (!board->CellBlocked(board->CellOf(probe.x), board->CellOf(probe.y))) move(offset);
}

bool IsBlocked(const Entity& entity, const sf::Vector2f& point) {
  const Board* board = entity.board;
  if (!board) return true;
  return board->CellBlocked(board->CellOf(point.x), board->CellOf(point.y));
}

namespace {

bool Reaches(const Entity& entity, const sf::Vector2f& point) {
  const sf::Vector2f offset = entity.getPosition() - point;
  const float distance =
      static_cast<float>(std::sqrt(static_cast<double>(offset.x * offset.x + offset.y * offset.y)));
  return entity.radius > distance;
}

}  // namespace

bool RobotInReach(const Board& board, const Entity& entity, const sf::Vector2f& robot) {
  const std::uint8_t cx = board.CellOf(robot.x), cy = board.CellOf(robot.y);
  const sf::Vector2f at = entity.getPosition();
  if (board.CellOf(at.x) == cx && board.CellOf(at.y) == cy) return true;
  return Reaches(entity, board.CellCentre(cx, cy));
}

bool EntitiesNear(const Board& board, const std::vector<Entity*>& entities,
                  std::vector<Entity*>& out, std::uint8_t cx, std::uint8_t cy) {
  if (board.CellBlocked(cx, cy)) return false;
  const sf::Vector2f centre = board.CellCentre(cx, cy);
  bool found = false;
  for (Entity* entity : entities) {
    if (Reaches(*entity, centre)) {
      out.push_back(entity);
      found = true;
    }
  }
  return found;
}
