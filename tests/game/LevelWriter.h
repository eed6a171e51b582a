/*
 * Collects a level's settings, wall words, entity records and files in public members and turns
 * them into file bytes on request. The chained calls fill the common parts; the rest is assigned
 * directly. Bytes changes no member, so one writer can be copied, altered and written again. Its
 * output is the header and robot block up to the walls' offset, then wall words, entity records,
 * directory entries and file contents. Values are not checked against one another, so a test can
 * write a file that contradicts itself.
 */
#pragma once
// Builds .lvl files field by field, on the format's own constants. A name as long as its
// field or longer is written without its NUL (cut to the field), and the counts can be
// given apart from what follows, so malformed files are as easy to make as good ones.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "level_format/LevelFormat.h"

struct LevelWriter {
  struct Record {
    bool scripted = false;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    unsigned heading = 0;
    std::string module;  // scripted: module; native: kind
    std::string className;
    std::array<char, 32> data{};
  };
  struct EmbeddedFile {
    std::string name;
    std::string content;
    // Changes only the directory entry: the content is still written whole, so the two can
    // disagree.
    std::optional<unsigned> length;  // as written in the directory; the content's by default
  };

  unsigned version = LevelFormat::kVersion;
  bool columnMajor = false;
  // The width when columnMajor is false, the height when it is true: Board(2, 3) is 3 wide and 2
  // high by rows, 2 wide and 3 high by columns.
  unsigned otherDimension = 0;       // B
  // One word for each row, or each column when columnMajor is set, with the lowest bit for cell 0:
  // by rows, 0b100 in the first word is a wall at x = 2, y = 0.
  std::vector<std::uint32_t> walls;  // A words
  std::uint32_t floorRgb = 0xFFFFFF;
  std::uint32_t wallRgb = 0x000000;
  std::uint32_t thirdRgb = 0x000000;
  float tileSize = 32.0f;
  std::string levelScript;
  std::uint8_t startX = 0;
  std::uint8_t startY = 0;
  unsigned startHeading = 0;
  std::string program = "BaseProgramming";
  std::vector<Record> records;
  std::vector<EmbeddedFile> files;
  // Counts written in the header instead of the real ones.
  std::optional<unsigned> wallWordCount;
  std::optional<unsigned> entityCount;
  std::optional<unsigned> fileCount;

  // A board of `a` words whose other dimension is `b` cells, with no walls.
  LevelWriter& Board(unsigned a, unsigned b) {
    // Wipes any walls set earlier, so wall words have to be assigned after Board.
    walls.assign(a, 0);
    otherDimension = b;
    return *this;
  }
  LevelWriter& Goal(std::uint8_t x, std::uint8_t y, unsigned heading = 0,
                    const std::string& kind = "Goal") {
    Record record;
    record.x = x;
    record.y = y;
    record.heading = heading;
    record.module = kind;
    records.push_back(record);
    return *this;
  }
  LevelWriter& Scripted(std::uint8_t x, std::uint8_t y, const std::string& module,
                        const std::string& className, const std::string& data = "") {
    Record record;
    record.scripted = true;
    record.x = x;
    record.y = y;
    record.module = module;
    record.className = className;
    // Data past 32 bytes is cut, and shorter data leaves zeros behind it: "\x07" gives a 7 and 31
    // zeros.
    std::memcpy(record.data.data(), data.data(), std::min<std::size_t>(data.size(), 32));
    records.push_back(record);
    return *this;
  }
  LevelWriter& File(const std::string& name, const std::string& content) {
    files.push_back(EmbeddedFile{name, content, std::nullopt});
    return *this;
  }

  std::vector<char> Bytes() const {
    namespace F = LevelFormat;
    std::vector<unsigned char> out(F::kWallsOffset, 0);
    // Only the low byte is written: a version of 257 comes out as 1.
    out[F::kVersionOffset] = static_cast<unsigned char>(version);
    // Points into out, as robot does below. The inserts further down may move the vector's
    // storage, so everything written through either pointer has to come before them.
    unsigned char* header = &out[F::kHeaderOffset];
    // These fields share one unit, so they are gathered in a single integer and written once.
    std::uint64_t layout = 0;
    layout = F::kColumnMajorBit.Put(layout, columnMajor ? 1 : 0);
    // An override changes the header alone: with Board(2, 3) and a count of 9, nine words are
    // announced and two follow.
    layout = F::kWallWordCount.Put(layout, wallWordCount.value_or(walls.size()));
    layout = F::kOtherDimension.Put(layout, otherDimension);
    F::WriteUnit(header + F::kLayoutUnit.offset, F::kLayoutUnit.size, layout);
    std::uint64_t counts = 0;
    counts = F::kEntityCount.Put(counts, entityCount.value_or(records.size()));
    counts = F::kFileCount.Put(counts, fileCount.value_or(files.size()));
    counts = F::kFloorColour.Put(counts, floorRgb);
    counts = F::kWallColour.Put(counts, wallRgb);
    F::WriteUnit(header + F::kCountsUnit.offset, F::kCountsUnit.size, counts);
    F::WriteUnit(header + F::kThirdColourUnit.offset, F::kThirdColourUnit.size,
                 F::kThirdColour.Put(0, thirdRgb));
    std::memcpy(header + F::kTileSize.offset, &tileSize, sizeof tileSize);
    Name(header, F::kLevelScript, levelScript);

    unsigned char* robot = &out[F::kRobotOffset];
    std::uint64_t cell = 0;
    cell = F::kStartX.Put(cell, startX);
    cell = F::kStartY.Put(cell, startY);
    cell = F::kStartHeading.Put(cell, startHeading);
    F::WriteUnit(robot + F::kRobotCellUnit.offset, F::kRobotCellUnit.size, cell);
    Name(robot, F::kProgramName, program);

    for (std::uint32_t word : walls) {
      unsigned char unit[F::kWallWordSize];
      F::WriteUnit(unit, F::kWallWordSize, word);
      out.insert(out.end(), unit, unit + F::kWallWordSize);
    }
    for (const Record& record : records) {
      unsigned char block[F::kEntityRecordSize] = {};
      F::WriteUnit(block + F::kEntityFlags.offset, F::kEntityFlags.size,
                   F::kScriptedBit.Put(0, record.scripted ? 1 : 0));
      block[F::kEntityCellX.offset] = record.x;
      block[F::kEntityCellY.offset] = record.y;
      F::WriteUnit(block + F::kEntityHeadingUnit.offset, F::kEntityHeadingUnit.size,
                   F::kEntityHeading.Put(0, record.heading));
      Name(block, F::kEntityModule, record.module);
      Name(block, F::kEntityClass, record.className);
      std::memcpy(block + F::kEntityData.offset, record.data.data(), F::kEntityData.size);
      out.insert(out.end(), block, block + F::kEntityRecordSize);
    }
    for (const EmbeddedFile& file : files) {
      unsigned char block[F::kDirectoryEntrySize] = {};
      Name(block, F::kFileName, file.name);
      F::WriteUnit(block + F::kFileLength.offset, F::kFileLength.size,
                   file.length.value_or(static_cast<unsigned>(file.content.size())));
      out.insert(out.end(), block, block + F::kDirectoryEntrySize);
    }
    // A second pass, because every directory entry comes before the first content. Contents are
    // joined without padding or separators.
    for (const EmbeddedFile& file : files)
      out.insert(out.end(), file.content.begin(), file.content.end());
    return std::vector<char>(out.begin(), out.end());
  }

 private:
  // The block must be zeroed beforehand: only the name's own bytes are copied, so a shorter name
  // gets its NUL from the zeros already there.
  static void Name(unsigned char* block, LevelFormat::Field field, const std::string& name) {
    std::memcpy(block + field.offset, name.data(), std::min(name.size(), field.size));
  }
};
