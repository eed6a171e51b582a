#pragma once
// The board of a level: square cells in rows or columns of 32-bit wall words, its
// colours, and the geometry that turns world coordinates into cells.

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <vector>

namespace sf {
class RenderTarget;
}

class Board {
 public:
  // No cells: everything is blocked.
  void Reset();

  // The cell of a world coordinate: truncated toward zero, low 8 bits.
  std::uint8_t CellOf(float coordinate) const;
  // Outside the board or a wall.
  bool CellBlocked(std::uint8_t cx, std::uint8_t cy) const;
  sf::Vector2f CellCentre(std::uint8_t cx, std::uint8_t cy) const;

  void DrawBoard(sf::RenderTarget& target) const;

  float tileSize = 1.0f;
  bool columnMajor = false;  // a wall word per column, its bits the rows; else per row
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> walls;
  sf::Color floorColour = sf::Color::White;
  sf::Color wallColour = sf::Color::Black;
  sf::Color clearColour = sf::Color::Black;
};
