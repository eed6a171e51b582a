// The level's board, cells, entities and embedded files.
#include "game/Level.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "game/Entity.h"

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

}  // namespace

sf::Int64 Level::File::read(void* buffer, sf::Int64 count) {
  if (count <= 0) return 0;
  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  const std::uint32_t n = std::min(wanted, size - position);
  if (n > 0) std::memcpy(buffer, data + position, n);
  position += n;
  return n;
}

sf::Int64 Level::File::seek(sf::Int64 to) {
  // A negative position would wrap past the end of the data.
  if (to < 0) to = 0;
  position = static_cast<std::uint32_t>(std::min<sf::Int64>(to, size));
  return position;
}

Level::Level() { Reset(); }

Level::~Level() { EndEntities(); }

void Level::Reset() {
  tileSize = 1.0f;
  width = 0;
  height = 0;
  walls.clear();
  floorColour = sf::Color::White;
  wallColour = sf::Color::Black;
  clearColour = sf::Color::Black;
  // Let go of a goal's sound first: assigning a sound clears the library's pointer to
  // its buffer but leaves the buffer attached underneath, and deleting it then fails.
  robot.sound.resetBuffer();
  robot = Robot();
  robot.level = this;
  files.clear();
  // Last: ending an entity may run script code, which finds the level already empty.
  EndEntities();
}

void Level::EndEntities() {
  // Taken out of the list first, so that nothing a script does while they end can
  // reach an entity twice; each is ended once and not touched afterwards.
  std::vector<Entity*> ending;
  ending.swap(entities);
  for (Entity* entity : ending) entity->EndForLevel();
}

const std::vector<char>* Level::FindFile(const std::string& name) const {
  const auto exact = files.find(name);
  if (exact != files.end()) return &exact->second;
  for (const auto& file : files)
    if (SameIgnoringCase(file.first, name)) return &file.second;
  return nullptr;
}

bool Level::HasFile(const std::string& name) const { return FindFile(name) != nullptr; }

Level::File Level::OpenFile(const std::string& name) const {
  const std::vector<char>* bytes = FindFile(name);
  if (!bytes || bytes->empty()) return File();
  return File(bytes->data(), static_cast<std::uint32_t>(bytes->size()));
}

std::vector<std::string> Level::FileNames() const {
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& file : files) names.push_back(file.first);
  return names;
}

void Level::AddEntity(Entity* entity) {
  if (!entity) return;
  entity->level = this;
  // May throw (a goal whose sound cannot be loaded): the entity is not taken then.
  entity->OnAdded();
  entities.push_back(entity);
  entity->HoldForLevel();
}

bool Level::EntitiesNear(std::vector<Entity*>& out, std::uint8_t cx, std::uint8_t cy) const {
  if (CellBlocked(cx, cy)) return false;
  const sf::Vector2f centre = CellCentre(cx, cy);
  bool found = false;
  for (Entity* entity : entities) {
    const sf::Vector2f offset = entity->getPosition() - centre;
    const float distance = static_cast<float>(
        std::sqrt(static_cast<double>(offset.x * offset.x + offset.y * offset.y)));
    if (entity->radius > distance) {
      out.push_back(entity);
      found = true;
    }
  }
  return found;
}

int Level::CountGoals() const {
  return static_cast<int>(
      std::count_if(entities.begin(), entities.end(), [](Entity* e) { return e->IsGoal(); }));
}

int Level::CountCompletedGoals() const {
  return static_cast<int>(std::count_if(entities.begin(), entities.end(),
                                        [](Entity* e) { return e->IsGoal() && e->IsCompleted(); }));
}

std::uint8_t Level::CellOf(float coordinate) const {
  // Truncation toward zero. A quotient no 32-bit integer holds (or NaN) converts to the
  // processor's INT_MIN, whose low 8 bits are 0; it is given without the undefined cast.
  const float quotient = coordinate / tileSize;
  if (!(quotient > -2147483648.0f && quotient < 2147483648.0f)) return 0;
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(quotient)));
}

bool Level::CellBlocked(std::uint8_t cx, std::uint8_t cy) const {
  if (cx >= width || cy >= height) return true;
  const unsigned word = columnMajor ? cx : cy;
  const unsigned bit = columnMajor ? cy : cx;
  if (word >= walls.size() || bit >= 32) return true;
  return (walls[word] >> bit) & 1u;
}

sf::Vector2f Level::CellCentre(std::uint8_t cx, std::uint8_t cy) const {
  return sf::Vector2f(cx * tileSize + tileSize / 2, cy * tileSize + tileSize / 2);
}
