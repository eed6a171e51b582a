// The level's entities, robot and embedded files on its board.
#include "game/Level.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "game/Entity.h"
#include "level_source/LevelPack.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// A file's 24-bit colour, red in its top byte, opaque.
sf::Color Colour(std::uint32_t rgb) {
  return sf::Color(static_cast<sf::Uint8>(rgb >> 16), static_cast<sf::Uint8>(rgb >> 8),
                   static_cast<sf::Uint8>(rgb), 255);
}

}  // namespace

Level::Level() { Reset(); }

Level::~Level() { EndEntities(); }

void Level::Reset() {
  Board::Reset();
  // Let go of a goal's sound first: assigning a sound clears the library's pointer to
  // its buffer but leaves the buffer attached underneath, and deleting it then fails.
  robot.sound.resetBuffer();
  robot = Robot();
  robot.board = this;
  robot.entities = &entities;
  files = EmbeddedFiles();
  // Last: ending an entity may run script code, which finds the level already empty.
  EndEntities();
}

void Level::Apply(level_source::LevelContent&& decoded) {
  Reset();
  width = decoded.Width();
  height = decoded.Height();
  tileSize = decoded.tileSize;
  columnMajor = decoded.columnMajor;
  walls = std::move(decoded.walls);
  floorColour = Colour(decoded.floorColour);
  wallColour = Colour(decoded.wallColour);

  const float rotation = static_cast<float>(decoded.startHeading) * 90.0f;
  robot.setPosition(CellCentre(decoded.startX, decoded.startY));
  robot.setRotation(rotation);
  robot.program = CreateProgram(decoded.program);
  robot.speed = robot.targetSpeed = 0.0f;
  robot.heading = robot.targetHeading = rotation * kRadiansPerDegree;

  files = EmbeddedFiles(std::move(decoded.files));
}

void Level::EndEntities() {
  // Taken out of the list first, so that nothing a script does while they end can
  // reach an entity twice; each is ended once and not touched afterwards.
  std::vector<Entity*> ending;
  ending.swap(entities);
  for (Entity* entity : ending) entity->EndForLevel();
}

bool Level::HasFile(const std::string& name) const { return files.HasFile(name); }

Level::File Level::OpenFile(const std::string& name) const { return files.OpenFile(name); }

std::vector<std::string> Level::FileNames() const { return files.FileNames(); }

void Level::AddEntity(Entity* entity) {
  if (!entity) return;
  entity->board = this;
  entities.push_back(entity);
  entity->HoldForLevel();
}

bool Level::EntitiesNear(std::vector<Entity*>& out, std::uint8_t cx, std::uint8_t cy) const {
  return ::EntitiesNear(*this, entities, out, cx, cy);
}

int Level::CountGoals() const {
  return static_cast<int>(
      std::count_if(entities.begin(), entities.end(), [](Entity* e) { return e->IsGoal(); }));
}

int Level::CountCompletedGoals() const {
  return static_cast<int>(std::count_if(entities.begin(), entities.end(),
                                        [](Entity* e) { return e->IsGoal() && e->IsCompleted(); }));
}
