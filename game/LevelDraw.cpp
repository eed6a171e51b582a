// Drawing the board and what stands on it.
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

#include "game/Entity.h"
#include "game/Level.h"

namespace {

void AddQuad(sf::VertexArray& quads, float left, float top, float right, float bottom,
             sf::Color colour) {
  quads.append(sf::Vertex(sf::Vector2f(left, top), colour));
  quads.append(sf::Vertex(sf::Vector2f(right, top), colour));
  quads.append(sf::Vertex(sf::Vector2f(right, bottom), colour));
  quads.append(sf::Vertex(sf::Vector2f(left, bottom), colour));
}

}  // namespace

void Level::DrawBoard(sf::RenderTarget& target) const {
  const float t = tileSize;
  sf::VertexArray quads(sf::Quads);
  // The floor covers the board the walls are drawn on, in either layout.
  AddQuad(quads, 0.0f, 0.0f, width * t, height * t, floorColour);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (CellBlocked(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)))
        AddQuad(quads, x * t, y * t, x * t + t, y * t + t, wallColour);
  target.draw(quads, sf::RenderStates::Default);
}

void Level::DrawEntities(sf::RenderTarget& target) const {
  // By index, and only those there at the start: a script's draw may add entities.
  const std::size_t count = entities.size();
  for (std::size_t i = 0; i < count && i < entities.size(); ++i)
    target.draw(*entities[i], sf::RenderStates::Default);
  target.draw(robot, sf::RenderStates::Default);
}
