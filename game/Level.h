#pragma once
// A level: a board, the robot, the entities placed on cells and the files embedded in
// the level file. LevelLoader fills it from a file.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/Board.h"
#include "game/EmbeddedFiles.h"
#include "game/MemoryFile.h"
#include "game/Robot.h"

class Entity;
namespace level_source {
struct LevelContent;
}

class Level : public Board {
 public:
  using File = MemoryFile;

  Level();
  ~Level();
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Empties the level: every entity ended, files dropped, a fresh robot.
  void Reset();
  // Resets the level and takes the decoded level's board, robot start and files. The
  // entity records and the level script are left for the loader.
  void Apply(level_source::LevelContent&& decoded);

  // Embedded files. Names are kept as written; lookups that find no exact match take
  // an entry whose name differs only in letter case, as the script host does.
  bool HasFile(const std::string& name) const;
  const EmbeddedFiles& Files() const { return files; }
  // Valid until the next load or reset; an empty stream when there is no such file.
  File OpenFile(const std::string& name) const;
  std::vector<std::string> FileNames() const;

  // Places the entity on this level. The level takes a count of its own, which it gives
  // up when it ends the entity; a caller that created a native entity gives up its
  // creation count afterwards.
  void AddEntity(Entity* entity);
  const std::vector<Entity*>& Entities() const { return entities; }
  // The entities whose radius reaches the centre of the cell; false for a blocked cell.
  bool EntitiesNear(std::vector<Entity*>& out, std::uint8_t cx, std::uint8_t cy) const;
  int CountGoals() const;
  int CountCompletedGoals() const;

  void DrawEntities(sf::RenderTarget& target) const;

  Robot robot;

 private:
  void EndEntities();

  std::vector<Entity*> entities;  // each holds the level's count
  EmbeddedFiles files;
};
