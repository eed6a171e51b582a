/*
 * Turns the bytes of a level file into a LevelImage, reading strictly forward: version byte,
 * header, robot, wall words, entity records, file directory, then the embedded files' contents.
 * The stream's position carries over from one block to the next, so the reads cannot be reordered.
 * Within a block, fields are picked out by the descriptors in LevelFormat. Decode works on a local
 * image and moves it to the caller only after DecodeInto has accepted everything, so a refusal
 * part way leaves no half-filled result.
 */
#include "game/LevelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "game/MemoryFile.h"
#include "level_format/LevelFormat.h"

namespace F = LevelFormat;

namespace {

const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// A text field's characters before its NUL; false when the field holds no NUL.
bool ReadName(const char* block, F::Field field, std::string& out) {
  const char* start = block + field.offset;
  // The search stays within the field, so an unterminated name cannot run on into its neighbour. A
  // NUL in the first byte is accepted and gives an empty name.
  const void* nul = std::memchr(start, '\0', field.size);
  if (!nul) return false;
  out.assign(start, static_cast<const char*>(nul));
  return true;
}

std::uint64_t Unit(const char* block, F::Field field) {
  return F::ReadUnit(Bytes(block + field.offset), field.size);
}

// Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7; the casts drop the higher bits.
// 0xFF8000 gives 255, 128, 0, with alpha fixed at opaque.
sf::Color Colour(std::uint64_t rgb) {
  return sf::Color(static_cast<sf::Uint8>(rgb >> 16), static_cast<sf::Uint8>(rgb >> 8),
                   static_cast<sf::Uint8>(rgb), 255);
}

bool DecodeInto(const char* bytes, std::size_t size, LevelImage& image, std::string& why) {
  const auto refuse = [&why](const char* reason) {
    why = reason;
    return false;
  };
  if (!bytes || size < F::kRobotOffset) return refuse("too short for a level file");
  // The stream's positions are 32-bit; no level comes near that size.
  MemoryFile in(bytes, static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)));
  char version = 0;
  char header[F::kHeaderSize];
  // The cast matters where char is signed: a byte above 127 would otherwise compare as a negative
  // number.
  if (in.read(&version, 1) != 1 || static_cast<std::uint8_t>(version) != F::kVersion)
    return refuse("not a level file of version 4");
  if (in.read(header, F::kHeaderSize) != static_cast<sf::Int64>(F::kHeaderSize))
    return refuse("too short for a level file");

  const std::uint64_t layout = Unit(header, F::kLayoutUnit);
  const std::uint64_t counts = Unit(header, F::kCountsUnit);
  image.columnMajor = F::kColumnMajorBit.Get(layout) != 0;
  image.wallWords = static_cast<unsigned>(F::kWallWordCount.Get(layout));
  image.otherDimension = static_cast<unsigned>(F::kOtherDimension.Get(layout));
  const auto entities = static_cast<std::size_t>(F::kEntityCount.Get(counts));
  const auto fileCount = static_cast<std::size_t>(F::kFileCount.Get(counts));
  // The reads of the robot, walls, records and directory further down do not test their results;
  // they rely on this check, made before any vector is sized from the counts. The embedded files'
  // lengths are not known yet, so their contents are checked as they are read.
  if (in.getSize() < static_cast<sf::Int64>(F::MinimumSize(image.wallWords, entities, fileCount)))
    return refuse("shorter than the walls, entities and files its header announces");
  // The bit dimension selects a bit of a 32-bit word: a wider board cannot be stored.
  if (image.otherDimension > static_cast<unsigned>(F::kCellsPerWord))
    return refuse("a board wider than 32 cells across its wall words");
  // A board without cells has no place for the robot and no goal to end it.
  if (image.wallWords == 0 || image.otherDimension == 0) return refuse("a board without cells");
  image.floorColour = Colour(F::kFloorColour.Get(counts));
  image.wallColour = Colour(F::kWallColour.Get(counts));
  // Copied byte for byte, so the stored float has to be in the machine's own representation.
  // Testing the sign alone would not do: NaN <= 0 is false, and a NaN would pass.
  std::memcpy(&image.tileSize, header + F::kTileSize.offset, sizeof image.tileSize);
  // No cell could be told from another on such a board.
  if (!std::isfinite(image.tileSize) || image.tileSize <= 0.0f)
    return refuse("a tile size that is not a positive number");
  if (!ReadName(header, F::kLevelScript, image.levelScript))
    return refuse("the level script's name has no end");

  char robot[F::kRobotSize];
  in.read(robot, F::kRobotSize);
  const std::uint64_t cell = Unit(robot, F::kRobotCellUnit);
  image.startX = static_cast<std::uint8_t>(F::kStartX.Get(cell));
  image.startY = static_cast<std::uint8_t>(F::kStartY.Get(cell));
  image.startQuarterTurns = static_cast<unsigned>(F::kStartHeading.Get(cell));
  if (!ReadName(robot, F::kProgramName, image.programName))
    return refuse("the robot program's name has no end");

  image.walls.resize(image.wallWords);
  for (std::uint32_t& word : image.walls) {
    char unit[F::kWallWordSize];
    in.read(unit, F::kWallWordSize);
    word = static_cast<std::uint32_t>(F::ReadUnit(Bytes(unit), F::kWallWordSize));
  }

  image.records.resize(entities);
  for (LevelImage::EntityRecord& record : image.records) {
    char block[F::kEntityRecordSize];
    in.read(block, F::kEntityRecordSize);
    record.scripted = F::kScriptedBit.Get(Unit(block, F::kEntityFlags)) != 0;
    record.cx = static_cast<std::uint8_t>(Unit(block, F::kEntityCellX));
    record.cy = static_cast<std::uint8_t>(Unit(block, F::kEntityCellY));
    // Headings stay in quarter turns here; the loader multiplies them by 90 when it places the
    // entity, so 3 becomes 270 degrees.
    record.quarterTurns =
        static_cast<unsigned>(F::kEntityHeading.Get(Unit(block, F::kEntityHeadingUnit)));
    if (!ReadName(block, F::kEntityModule, record.module))
      return refuse("an entity record's module name has no end");
    // A native record's class field is not part of it.
    if (record.scripted && !ReadName(block, F::kEntityClass, record.className))
      return refuse("an entity record's class name has no end");
    std::memcpy(record.data, block + F::kEntityData.offset, sizeof record.data);
  }

  struct DirectoryEntry {
    std::string name;
    std::size_t length;
  };
  // All directory entries come before the first file's content, so names and lengths are collected
  // first and the contents read in a second pass, in the same order.
  std::vector<DirectoryEntry> directory(fileCount);
  for (DirectoryEntry& entry : directory) {
    char block[F::kDirectoryEntrySize];
    in.read(block, F::kDirectoryEntrySize);
    if (!ReadName(block, F::kFileName, entry.name))
      return refuse("an embedded file's name has no end");
    entry.length = static_cast<std::size_t>(Unit(block, F::kFileLength));
  }
  // A later entry of a name replaces the earlier content; the bytes of both are used up.
  for (const DirectoryEntry& entry : directory) {
    std::vector<char>& content = image.files[entry.name];
    // With two entries of one name, 10 and 4 bytes long, the first pass stores 10 bytes, the
    // second leaves only its own 4, and the next entry's content starts 14 bytes on.
    content.assign(entry.length, '\0');
    if (in.read(content.data(), static_cast<sf::Int64>(entry.length)) !=
        static_cast<sf::Int64>(entry.length))
      return refuse("shorter than its embedded files");
  }
  // Bytes left over after the last embedded file are not looked at and do not cause a refusal.
  return true;
}

}  // namespace

bool LevelImage::Decode(const char* bytes, std::size_t size, LevelImage& out, std::string* why) {
  LevelImage image;
  std::string reason;
  if (!DecodeInto(bytes, size, image, reason)) {
    // The reason is written only on failure; after a success the caller's string keeps what it
    // held.
    if (why) *why = reason;
    return false;
  }
  out = std::move(image);
  return true;
}
