// Level: drawing what stands on the board (the board draws itself, Board::DrawBoard).
#include <SFML/Graphics/RenderTarget.hpp>

#include "game/Entity.h"
#include "game/Level.h"

void Level::DrawEntities(sf::RenderTarget& target) const {
  // By index, and only those there at the start: a script's draw may add entities.
  const std::size_t count = entities.size();
  for (std::size_t i = 0; i < count && i < entities.size(); ++i)
    target.draw(*entities[i], sf::RenderStates::Default);
  target.draw(robot, sf::RenderStates::Default);
}
