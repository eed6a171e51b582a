#pragma once
// The player's robot: eases toward the speed and heading that commands set, stops where
// its leading end meets a wall, completes the goals it drives over and leaves track
// marks.

#include <SFML/Audio/Sound.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <memory>
#include <vector>

#include "base/Time.h"
#include "game/Program.h"

class Board;
class Entity;
class ParticleLayer;

class Robot : public sf::Transformable, public sf::Drawable {
 public:
  Robot();
  ~Robot() override;
  Robot(Robot&&) = default;
  Robot& operator=(Robot&&) = default;

  // One fixed step.
  void Update(const Timespan& step);

  int trackCounter = 0;  // updates so far, for the spacing of marks
  // The board it drives on (null: everything is blocked) and the entities placed on it,
  // whose goals it completes: the level's, not owned.
  const Board* board = nullptr;
  const std::vector<Entity*>* entities = nullptr;
  ParticleLayer* tracks = nullptr;  // where marks go; null: none; not owned
  float speed = 0.0f;               // cells per second, negative backwards
  float heading = 0.0f;             // radians; 0 points along +x
  float targetSpeed = 0.0f;
  float targetHeading = 0.0f;
  sf::Sound sound;  // the sound of a goal it completes
  std::unique_ptr<Program> program;

  // Half the body's length, in cells: how far ahead of its centre the robot meets walls.
  static constexpr float kReach = 0.4f;

 protected:
  void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
};
