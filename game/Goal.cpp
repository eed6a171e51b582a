#include "game/Goal.h"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <cmath>

#include "game/Board.h"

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
  // A 40-unit square with a 4-unit outline reaches 24 x sqrt(2) from its centre at any
  // turn: scaled so that this stays inside the goal's own cell, the walls beside it stay
  // in view at every moment of the pulse.
  const float cell = board ? board->tileSize : 32.0f;
  const float fit = cell / 2.0f / (24.0f * 1.4142136f);
  sf::RectangleShape square(sf::Vector2f(40.0f, 40.0f));
  square.setOrigin(20.0f, 20.0f);
  square.setFillColor(sf::Color::Transparent);
  square.setOutlineColor(sf::Color(255, 255, 0, 255));
  square.setOutlineThickness(4.0f);
  if (IsCompleted()) {
    // Two still green squares.
    square.setOutlineColor(sf::Color(0, 197, 0, 255));
    square.scale(fit, fit);
    target.draw(square, states);
    square.scale(0.5f, 0.5f);
    target.draw(square, states);
    return;
  }
  // Two yellow squares pulsing between 0.6 and 1 of the cell's room; the inner one's
  // negative scale is a further half turn.
  const float e = elapsed;
  const float k = (std::sin(e) * 0.2f + 0.8f) * fit;
  square.scale(k, k);
  square.rotate(e * 180.0f);
  target.draw(square, states);
  square.rotate(e * 90.0f);
  square.scale(-0.75f, -0.75f);
  target.draw(square, states);
}

Goal* CreateGoal(const std::string& kind) { return kind == "Goal" ? new Goal() : nullptr; }
