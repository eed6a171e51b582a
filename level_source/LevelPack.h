#pragma once
// A level as its packed file holds it, and the conversion to and from the packed bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "level_format/LevelFormat.h"

namespace level_source {

// The longest text a field holds: its width less the closing NUL.
constexpr std::size_t MaxLength(LevelFormat::Field field) { return field.size - 1; }

constexpr std::size_t kMaxWallWords = LevelFormat::kWallWordCount.Mask();  // 63
constexpr std::size_t kMaxEntities = LevelFormat::kEntityCount.Mask();     // 127
constexpr std::size_t kMaxFiles = LevelFormat::kFileCount.Mask();          // 127
constexpr std::size_t kMaxFileLength = 0xFFFF;
constexpr std::size_t kDataSize = LevelFormat::kEntityData.size;  // 32

struct EntityRecord {
  bool scripted = false;
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  unsigned heading = 0;                         // quarter turns, 0-3
  std::string module;                           // scripted: module and its file; native: the kind
  std::string className;                        // scripted only
  std::array<unsigned char, kDataSize> data{};  // scripted only
};

struct EmbeddedFile {
  std::string name;
  std::string bytes;
};

// Every field of a level file, in file terms: the board is the wall words and B.
struct LevelContent {
  bool columnMajor = false;
  std::vector<std::uint32_t> walls;  // A words
  unsigned otherDimension = 0;       // B, in cells
  std::uint32_t floorColour = 0xFFFFFF;
  std::uint32_t wallColour = 0x000000;
  std::uint32_t thirdColour = 0x000000;
  float tileSize = 32.0f;
  std::string levelScript;
  std::uint8_t startX = 0;
  std::uint8_t startY = 0;
  unsigned startHeading = 0;  // quarter turns, 0-3
  std::string program = "BaseProgramming";
  std::vector<EntityRecord> entities;
  std::vector<EmbeddedFile> files;

  int Width() const;
  int Height() const;
  bool IsWall(int x, int y) const;
  void SetWall(int x, int y);
};

// The packed bytes. Throws std::invalid_argument when a value does not fit its field;
// the source reader checks every limit first, so a build never gets there.
std::string Encode(const LevelContent& level);

// The one decoder of level files: the game loads with it and the level tool reads with it.
// Every check of the bytes is here, and none reads past `size`. On failure `level` is as it
// was and `reason` says why the bytes are not a level.
bool Decode(const unsigned char* bytes, std::size_t size, LevelContent& level, std::string& reason);

}  // namespace level_source
