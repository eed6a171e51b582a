#include "game/Robot.h"

#include <SFML/Graphics/ConvexShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>
#include <vector>

#include "game/Board.h"
#include "game/Entity.h"
#include "game/Goal.h"
#include "game/ParticleLayer.h"

namespace {

constexpr float kEasing = 4.0f;     // per second: a time constant of a quarter second
constexpr float kMarkSpeed = 0.1f;  // slower than this leaves no marks
constexpr int kMarkSpacing = 3;     // marks on every third update
constexpr float kHalfPi = 1.5707964f;
constexpr float kDegreesPerRadian = 57.295776f;

}  // namespace

Robot::Robot() = default;
Robot::~Robot() = default;

void Robot::Update(const Timespan& step) {
  const float s = static_cast<float>(step.count()) / 1e9f;
  const float t = board ? board->tileSize : 1.0f;
  heading += (targetHeading - heading) * s * kEasing;
  speed += (targetSpeed - speed) * s * kEasing;

  const sf::Vector2f forward(std::cos(heading), std::sin(heading));
  const sf::Vector2f d = forward * speed * t * s;
  // The end of the body that leads (the nose, or the tail when backing up), after this
  // step: the robot stops where that end meets a wall, so it is never drawn inside one.
  const float lead = speed < 0.0f ? -kReach * t : kReach * t;
  const sf::Vector2f probe = getPosition() + forward * lead + d;
  // Without a board there are no cells: everything is blocked, as off the board.
  bool blocked = !board || board->CellBlocked(board->CellOf(probe.x), board->CellOf(probe.y));
  if (!blocked && entities) {
    for (const Entity* entity : *entities) {
      if (!entity->solid || !entity->board) continue;
      const sf::Vector2f at = entity->getPosition();
      if (board->CellOf(at.x) == board->CellOf(probe.x) &&
          board->CellOf(at.y) == board->CellOf(probe.y))
        blocked = true;
    }
  }
  if (blocked) {
    speed = 0.0f;
    targetSpeed = 0.0f;
  } else {
    move(d);
    const sf::Vector2f position = getPosition();
    std::vector<Entity*> near;
    if (entities)
      EntitiesNear(*board, *entities, near, board->CellOf(position.x), board->CellOf(position.y));
    for (Entity* entity : near) {
      auto* goal = dynamic_cast<Goal*>(entity);
      if (!goal || goal->completed) continue;
      goal->completed = true;
      if (goal->soundBuffer) sound.setBuffer(*goal->soundBuffer);
      sound.play();
    }
  }
  setRotation(heading * kDegreesPerRadian);

  if (!tracks) return;
  const int before = trackCounter++;
  if (before % kMarkSpacing != 0 || std::fabs(speed) < kMarkSpeed) return;
  const sf::Vector2f side(std::cos(heading + kHalfPi), std::sin(heading + kHalfPi));
  const sf::Vector2f behind = getPosition() - 15.0f * forward;
  tracks->Emit(behind + 8.0f * side, sf::Vector2f(0.0f, 0.0f), heading);
  tracks->Emit(behind - 8.0f * side, sf::Vector2f(0.0f, 0.0f), heading);
}

void Robot::draw(sf::RenderTarget& target, sf::RenderStates states) const {
  states.transform *= getTransform();
  // Sized to the cell: the body spans 2 x kReach of it, so it fits between walls.
  const float cell = board ? board->tileSize : 32.0f;
  states.transform.scale(kReach * cell / 20.0f, kReach * cell / 20.0f);
  sf::ConvexShape shape(5);
  shape.setPoint(0, sf::Vector2f(20.0f, 0.0f));  // the nose, along the heading
  shape.setPoint(1, sf::Vector2f(0.0f, 10.0f));
  shape.setPoint(2, sf::Vector2f(-20.0f, 10.0f));
  shape.setPoint(3, sf::Vector2f(-20.0f, -10.0f));
  shape.setPoint(4, sf::Vector2f(0.0f, -10.0f));
  target.draw(shape, states);
}
