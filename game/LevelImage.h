#pragma once
// Everything a level file says, read and checked before anything changes: the board,
// the robot's start, the records of the entities and the embedded files.

#include <SFML/Graphics/Color.hpp>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct LevelImage {
  struct EntityRecord {
    bool scripted = false;
    std::uint8_t cx = 0;
    std::uint8_t cy = 0;
    unsigned quarterTurns = 0;
    std::string module;  // scripted: module and file; native: the kind
    std::string className;
    char data[32] = {};
  };

  // Decodes a whole level file. Every check comes first: on false `out` is untouched
  // and `why`, when given, says what is wrong with the bytes.
  static bool Decode(const char* bytes, std::size_t size, LevelImage& out,
                     std::string* why = nullptr);

  bool columnMajor = false;
  unsigned wallWords = 0;
  unsigned otherDimension = 0;
  sf::Color floorColour;
  sf::Color wallColour;
  float tileSize = 1.0f;
  std::string levelScript;
  std::uint8_t startX = 0;
  std::uint8_t startY = 0;
  unsigned startQuarterTurns = 0;
  std::string programName;
  std::vector<std::uint32_t> walls;
  std::vector<EntityRecord> records;
  std::map<std::string, std::vector<char>> files;  // a later entry of a name wins
};
