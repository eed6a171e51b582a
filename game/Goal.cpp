#include "game/Goal.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>

Goal::Goal() {
  goal = true;
  radius = 25.0f;
}

// The buffer goes before the entity's own destruction.
Goal::~Goal() { soundBuffer = ResourceManager::res_ptr<sf::SoundBuffer>(); }

void Goal::Tick(const Timespan&) {}

void Goal::Update(const Timespan& elapsedTime) {
  elapsed += static_cast<float>(elapsedTime.count()) / 1e9f;
}

bool Goal::Serialize(char*, unsigned) { return true; }
bool Goal::Deserialize(const char*, unsigned) { return true; }

const std::string& Goal::TypeName() const {
  static const std::string kGoal = "Goal";
  return kGoal;
}

void Goal::draw(sf::RenderTarget& target, sf::RenderStates states) const {
  states.transform *= getTransform();
  sf::RectangleShape square(sf::Vector2f(40.0f, 40.0f));
  square.setOrigin(20.0f, 20.0f);
  square.setFillColor(sf::Color::Transparent);
  square.setOutlineColor(sf::Color(255, 255, 0, 255));
  square.setOutlineThickness(4.0f);
  if (IsCompleted()) {
    // Two still green squares.
    square.setOutlineColor(sf::Color(0, 197, 0, 255));
    square.scale(1.5f, 1.5f);
    target.draw(square, states);
    square.scale(0.5f, 0.5f);
    target.draw(square, states);
    return;
  }
  // Two yellow squares pulsing between half and one and a half times their size; the
  // inner one's negative scale is a further half turn.
  const float e = elapsed;
  const float k = std::sin(e) * 0.5f + 1.0f;
  square.scale(k, k);
  square.rotate(e * 180.0f);
  target.draw(square, states);
  square.rotate(e * 90.0f);
  square.scale(-0.75f, -0.75f);
  target.draw(square, states);
}

Goal* CreateGoal(const std::string& kind) { return kind == "Goal" ? new Goal() : nullptr; }
