#pragma once
// The native entity that marks a cell the robot has to reach.

#include <SFML/Audio/SoundBuffer.hpp>
#include <string>

#include "game/Entity.h"
#include "resources/ResourceManager.h"

class Goal : public Entity {
 public:
  Goal();
  ~Goal() override;

  void Tick(const Timespan& step) override;
  void Update(const Timespan& elapsed) override;
  bool Serialize(char* buffer, unsigned length) override;
  bool Deserialize(const char* data, unsigned length) override;
  const std::string& TypeName() const override;

  float elapsed = 0.0f;  // seconds of frame time since creation
  // What the robot plays when it completes the goal: "goal.wav", set by the level loader.
  ResourceManager::res_ptr<sf::SoundBuffer> soundBuffer;

 protected:
  void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
};

// A new goal for the kind name "Goal" (compared exactly), else null.
Goal* CreateGoal(const std::string& kind);
