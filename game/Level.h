#pragma once
// A level: a board of square cells, some of them walls, the robot, the entities
// placed on cells and the files embedded in the level file.

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/InputStream.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/Robot.h"

namespace sf {
class RenderTarget;
}
class Application;
class Entity;

class Level {
 public:
  // A read-only stream over bytes in memory (not owned).
  class File : public sf::InputStream {
   public:
    File() = default;
    File(const char* data, std::uint32_t size) : data(data), size(size) {}
    sf::Int64 read(void* buffer, sf::Int64 count) override;
    sf::Int64 seek(sf::Int64 position) override;
    sf::Int64 tell() override { return position; }
    sf::Int64 getSize() override { return size; }

   private:
    const char* data = nullptr;
    std::uint32_t position = 0;
    std::uint32_t size = 0;
  };

  Level();
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Empties the level: every entity ended, files dropped, a fresh robot.
  void Reset();
  // Reads the whole file and parses it; false when it cannot be read or parsed.
  bool Load(const std::string& path);
  // Replaces the level's content with the file's. Every check comes before the first
  // change: on false the level is as it was.
  bool Parse(const char* bytes, std::size_t size);

  // Embedded files. Names are kept as written; lookups that find no exact match take
  // an entry whose name differs only in letter case, as the script host does.
  bool HasFile(const std::string& name) const;
  // Valid until the next load or reset; an empty stream when there is no such file.
  File OpenFile(const std::string& name) const;
  std::vector<std::string> FileNames() const;

  // Places the entity on this level and calls its OnAdded. The level takes a count of
  // its own, which it gives up when it ends the entity; a caller that created a native
  // entity gives up its creation count afterwards.
  void AddEntity(Entity* entity);
  const std::vector<Entity*>& Entities() const { return entities; }
  // The entities whose radius reaches the centre of the cell; false for a blocked cell.
  bool EntitiesNear(std::vector<Entity*>& out, std::uint8_t cx, std::uint8_t cy) const;
  int CountGoals() const;
  int CountCompletedGoals() const;

  // The cell of a world coordinate: truncated toward zero, low 8 bits.
  std::uint8_t CellOf(float coordinate) const;
  // Outside the board or a wall.
  bool CellBlocked(std::uint8_t cx, std::uint8_t cy) const;
  sf::Vector2f CellCentre(std::uint8_t cx, std::uint8_t cy) const;

  void DrawBoard(sf::RenderTarget& target) const;
  void DrawEntities(sf::RenderTarget& target) const;

  Application* app = nullptr;  // not owned; without it nothing loads
  float tileSize = 1.0f;
  bool columnMajor = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> walls;
  sf::Color floorColour = sf::Color::White;
  sf::Color wallColour = sf::Color::Black;
  sf::Color clearColour = sf::Color::Black;
  Robot robot;

 private:
  void EndEntities();
  const std::vector<char>* FindFile(const std::string& name) const;

  std::vector<Entity*> entities;  // each holds the level's count
  std::map<std::string, std::vector<char>> files;
};
