#pragma once
// The native half of everything on a level besides the robot. A scripted entity is
// a pair: an object of a script class derived from ScriptEntity, and this native
// half, which the script object holds through its EntityType_t handle `mObj` while
// the native half holds the script object through its link.

#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Time.h"

namespace AngelScript {
class asILockableSharedBool;
class asIScriptFunction;
class asIScriptObject;
}  // namespace AngelScript

class Board;

class Entity : public sf::Transformable, public sf::Drawable {
 public:
  Entity();
  ~Entity() override;
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;

  // Each reaches the linked script object only while it is alive.
  virtual void Tick(const Timespan& step);
  virtual void Update(const Timespan& elapsed);
  virtual bool Serialize(char* buffer, unsigned length);
  virtual bool Deserialize(const char* data, unsigned length);
  virtual const std::string& TypeName() const;
  virtual bool IsScripted() const;
  virtual bool IsGoal() const;
  virtual bool IsCompleted() const;

  // Attaches the entity to a script object. Already linked: the old object's `mObj`
  // moves to the new one and the old object is let go. Null, or an object that is no
  // entity: a reload left no entity class for the object, and the entity rests (keeping
  // it) until it is linked again. An object that is no entity is the reload's copy of
  // its object: the entity holds it too, so that the reload after it can follow it.
  void Link(AngelScript::asIScriptObject* object);

  // Counts of script handles: while the script object is alive each also counts on
  // it, so a handle to the native half keeps the behaviour alive too.
  int AddRef();
  int Release();

  // The level's hold, on the native half only (see Level::AddEntity). EndForLevel lets
  // go of the link's hold on the script object and then of the level's count; the
  // entity may be gone when it returns.
  void HoldForLevel();
  void EndForLevel();

  // Where the robot is, once per step: true while it is in the entity's reach
  // (RobotInReach). The script's OnRobotEnter runs when it comes into reach.
  void NoteRobot(bool inReach);

  // Moves by `offset` unless the cell `radius` times the offset ahead is blocked.
  void Move(const sf::Vector2f& offset);

  bool IsLinked() const { return weakFlag != nullptr; }
  // Linked to an object whose class a reload took away, or made no entity: nothing of it
  // runs.
  bool IsInert() const { return inert; }
  bool IsAlive() const;
  AngelScript::asIScriptObject* ScriptObject() const { return scriptObject; }
  int RefCount() const { return refCount; }

  std::string typeName;          // class of the linked script object
  const Board* board = nullptr;  // not owned; null once the level has ended the entity
  bool goal = false;
  bool completed = false;
  bool solid = false;  // the robot stops at its cell as at a wall (a shut door)
  float radius = 1.0f;

 protected:
  // Calls the script's Draw with the entity's transform combined into the states.
  void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

 private:
  void LetGoOfObject();
  // Stops holding and following the copy that stands in while the entity rests.
  void LetGoOfStandIn();

  AngelScript::asILockableSharedBool* weakFlag = nullptr;  // one reference held
  AngelScript::asIScriptObject* scriptObject = nullptr;    // referenced as counted below
  AngelScript::asIScriptFunction* tickMethod = nullptr;
  AngelScript::asIScriptFunction* updateMethod = nullptr;
  AngelScript::asIScriptFunction* drawMethod = nullptr;
  AngelScript::asIScriptFunction* robotEnterMethod = nullptr;
  bool robotInReach = false;  // at the last NoteRobot
  int refCount = 1;
  // References on the script object: the link's own, until the level ends it, and one
  // per AddRef made while the object was alive. They move with the link.
  bool linkHold = false;
  int handleRefs = 0;
  bool inert = false;
  // While resting because a reload's copy of its object is no entity: that copy, held
  // once and followed by the host, whose copy in a later build links the entity again.
  AngelScript::asIScriptObject* standIn = nullptr;
};

// Whether the cell that contains `point` is blocked on the entity's board; everything
// is blocked for an entity without one.
bool IsBlocked(const Entity& entity, const sf::Vector2f& point);

// Whether the robot at `robot` is in the entity's reach: on the entity's cell, or on a
// cell whose centre is nearer to the entity than its radius (strictly), as for goals.
bool RobotInReach(const Board& board, const Entity& entity, const sf::Vector2f& robot);

// Of `entities`, those whose radius reaches the centre of the cell (strictly), added to
// `out`; false when there are none, and for a blocked cell.
bool EntitiesNear(const Board& board, const std::vector<Entity*>& entities,
                  std::vector<Entity*>& out, std::uint8_t cx, std::uint8_t cy);
