#include "game/Board.h"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/VertexArray.hpp>

namespace {

void AddQuad(sf::VertexArray& quads, float left, float top, float right, float bottom,
             sf::Color colour) {
  quads.append(sf::Vertex(sf::Vector2f(left, top), colour));
  quads.append(sf::Vertex(sf::Vector2f(right, top), colour));
  quads.append(sf::Vertex(sf::Vector2f(right, bottom), colour));
  quads.append(sf::Vertex(sf::Vector2f(left, bottom), colour));
}

}  // namespace

void Board::Reset() {
  // columnMajor stays: with no cells it means nothing, and the next board sets it.
  tileSize = 1.0f;
  width = 0;
  height = 0;
  walls.clear();
  floorColour = sf::Color::White;
  wallColour = sf::Color::Black;
  clearColour = sf::Color::Black;
}

std::uint8_t Board::CellOf(float coordinate) const {
  // Truncation toward zero. A quotient no 32-bit integer holds (or NaN) converts to the
  // processor's INT_MIN, whose low 8 bits are 0; it is given without the undefined cast.
  const float quotient = coordinate / tileSize;
  if (!(quotient > -2147483648.0f && quotient < 2147483648.0f)) return 0;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(quotient)));
}

bool Board::CellBlocked(std::uint8_t cx, std::uint8_t cy) const {
  if (cx >= width || cy >= height) return true;
  const unsigned word = columnMajor ? cx : cy;
  const unsigned bit = columnMajor ? cy : cx;
  if (word >= walls.size() || bit >= 32) return true;
  return (walls[word] >> bit) & 1u;
}

sf::Vector2f Board::CellCentre(std::uint8_t cx, std::uint8_t cy) const {
  return sf::Vector2f(cx * tileSize + tileSize / 2, cy * tileSize + tileSize / 2);
}

void Board::DrawBoard(sf::RenderTarget& target) const {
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
