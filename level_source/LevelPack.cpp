/*
 * Turns a level in memory into packed .lvl bytes and back. Encode checks counts and ranges, sizes
 * the output once, then fills it front to back: header, robot block, wall words, entity records,
 * file directory, file bytes. Decode walks the same order, first making sure that the size covers
 * the blocks the header announces, and fills a local level that it hands over only at the end.
 * Encode throws on a bad value, while Decode returns false with a reason. The board accessors hold
 * the rule for reading the wall words: one word per column when columnMajor, otherwise one per
 * row.
 */
#include "level_source/LevelPack.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace level_source {

namespace F = LevelFormat;

// Ten words with otherDimension 20 are a board 10 wide and 20 high when columnMajor, and 20 wide
// and 10 high when not.
int LevelContent::Width() const {
  return columnMajor ? static_cast<int>(walls.size()) : static_cast<int>(otherDimension);
}

int LevelContent::Height() const {
  return columnMajor ? static_cast<int>(otherDimension) : static_cast<int>(walls.size());
}

// Cells outside the board count as floor, so a caller who must tell the two apart checks the
// bounds first.
bool LevelContent::IsWall(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return false;
  const int word = columnMajor ? x : y;
  const int bit = columnMajor ? y : x;
  // A row-major word of binary 101 has walls at x 0 and 2. The test against 32 keeps the shift
  // defined even if otherDimension was set higher than a word can hold.
  return bit < F::kCellsPerWord && (walls[word] >> bit) & 1u;
}

// walls must already have its final size: at() throws std::out_of_range for a word beyond it. The
// bit is not checked here, so the caller keeps it within 0-31; the source parser checks its board
// against that limit first.
void LevelContent::SetWall(int x, int y) {
  const int word = columnMajor ? x : y;
  const int bit = columnMajor ? y : x;
  walls.at(word) |= std::uint32_t(1) << bit;
}

namespace {

void Require(bool ok, const char* what) {
  if (!ok) throw std::invalid_argument(std::string("level does not fit its file: ") + what);
}

// `at` is where the block starts, and the field's offset counts from there. Only the low
// field.size bytes of the unit are stored, so a value's range has to be checked before it gets
// here.
void PutUnit(std::string& out, std::size_t at, F::Field field, std::uint64_t unit) {
  F::WriteUnit(reinterpret_cast<unsigned char*>(&out[at + field.offset]), field.size, unit);
}

// The closing NUL is not written: the output starts as zeros and the text stops at least one byte
// short of the field, so a 24-byte field takes 23 characters. A NUL inside the text is refused
// because Text would stop at it and return a shorter name.
void PutText(std::string& out, std::size_t at, F::Field field, const std::string& text,
             const char* what) {
  Require(text.size() <= MaxLength(field) && text.find('\0') == std::string::npos, what);
  std::memcpy(&out[at + field.offset], text.data(), text.size());
}

}  // namespace

std::string Encode(const LevelContent& level) {
  // These checks come first because BitField::Put masks silently: 64 wall words in the 6-bit count
  // would be stored as 0.
  Require(level.walls.size() <= kMaxWallWords, "wall words");
  Require(level.otherDimension <= static_cast<unsigned>(F::kCellsPerWord), "board dimension");
  Require(level.entities.size() <= kMaxEntities, "entity count");
  Require(level.files.size() <= kMaxFiles, "file count");
  Require(level.floorColour <= 0xFFFFFF && level.wallColour <= 0xFFFFFF &&
              level.thirdColour <= 0xFFFFFF,
          "colour");
  Require(level.startHeading < 4, "robot heading");

  // Ten wall words and one entity without files take 151 + 40 + 109 = 300 bytes.
  std::size_t total = F::MinimumSize(level.walls.size(), level.entities.size(), level.files.size());
  for (const EmbeddedFile& file : level.files) {
    Require(file.bytes.size() <= kMaxFileLength, "embedded file length");
    total += file.bytes.size();
  }
  // The zeros matter: they supply the closing NULs of the text fields, the unused bits, and the
  // class and data of native records.
  std::string out(total, '\0');
  out[F::kVersionOffset] = static_cast<char>(F::kVersion);

  const std::size_t header = F::kHeaderOffset;
  // Ten rows of 20 cells, row-major, give 0 + (10 << 1) + (20 << 7) = 2580, stored as the bytes 14
  // 0A in hex.
  std::uint64_t layout = 0;
  layout = F::kColumnMajorBit.Put(layout, level.columnMajor ? 1 : 0);
  layout = F::kWallWordCount.Put(layout, level.walls.size());
  layout = F::kOtherDimension.Put(layout, level.otherDimension);
  PutUnit(out, header, F::kLayoutUnit, layout);
  std::uint64_t counts = 0;
  counts = F::kEntityCount.Put(counts, level.entities.size());
  counts = F::kFileCount.Put(counts, level.files.size());
  counts = F::kFloorColour.Put(counts, level.floorColour);
  counts = F::kWallColour.Put(counts, level.wallColour);
  PutUnit(out, header, F::kCountsUnit, counts);
  PutUnit(out, header, F::kThirdColourUnit, F::kThirdColour.Put(0, level.thirdColour));
  // The float goes through an integer of the same bits so that WriteUnit stores it little-endian
  // on any host.
  std::uint32_t tileBits;
  static_assert(sizeof tileBits == sizeof level.tileSize, "the tile size is a 32-bit float");
  std::memcpy(&tileBits, &level.tileSize, sizeof tileBits);
  PutUnit(out, header, F::kTileSize, tileBits);
  PutText(out, header, F::kLevelScript, level.levelScript, "level script name");

  const std::size_t robot = F::kRobotOffset;
  // Start cell 3 5 with heading 2 gives 3 + 5 * 256 + 2 * 65536 = 132355; the rest of the 8-byte
  // unit stays zero.
  std::uint64_t cell = 0;
  cell = F::kStartX.Put(cell, level.startX);
  cell = F::kStartY.Put(cell, level.startY);
  cell = F::kStartHeading.Put(cell, level.startHeading);
  PutUnit(out, robot, F::kRobotCellUnit, cell);
  PutText(out, robot, F::kProgramName, level.program, "program name");

  // The blocks before this one have fixed places; from here on each begins where the last ended,
  // so `at` has to advance by exactly the size of what was written.
  std::size_t at = F::kWallsOffset;
  for (std::uint32_t word : level.walls) {
    PutUnit(out, at, F::Field{0, F::kWallWordSize}, word);
    at += F::kWallWordSize;
  }
  for (const EntityRecord& entity : level.entities) {
    Require(entity.heading < 4, "entity heading");
    PutUnit(out, at, F::kEntityFlags, F::kScriptedBit.Put(0, entity.scripted ? 1 : 0));
    PutUnit(out, at, F::kEntityCellX, entity.x);
    PutUnit(out, at, F::kEntityCellY, entity.y);
    PutUnit(out, at, F::kEntityHeadingUnit, F::kEntityHeading.Put(0, entity.heading));
    PutText(out, at, F::kEntityModule, entity.module, "entity module or kind");
    if (entity.scripted) {
      PutText(out, at, F::kEntityClass, entity.className, "entity class");
      std::memcpy(&out[at + F::kEntityData.offset], entity.data.data(), kDataSize);
    }
    at += F::kEntityRecordSize;
  }
  // The whole directory comes before the first file's bytes, so a file's start is found by adding
  // up the lengths of those before it.
  for (const EmbeddedFile& file : level.files) {
    PutText(out, at, F::kFileName, file.name, "embedded file name");
    PutUnit(out, at, F::kFileLength, file.bytes.size());
    at += F::kDirectoryEntrySize;
  }
  // File bytes follow one another in directory order without padding. An empty last file leaves
  // `at` equal to out.size(), an index a std::string allows.
  for (const EmbeddedFile& file : level.files) {
    std::memcpy(&out[at], file.bytes.data(), file.bytes.size());
    at += file.bytes.size();
  }
  return out;
}

namespace {

// Nothing is checked here: the caller must already know that the field lies within the bytes.
std::uint64_t Unit(const unsigned char* block, F::Field field) {
  return F::ReadUnit(block + field.offset, field.size);
}

// A text field's characters before its NUL; false when the field holds no NUL.
bool Text(const unsigned char* block, F::Field field, std::string& out) {
  const char* start = reinterpret_cast<const char*>(block + field.offset);
  // The search stops at the field's end, so a text without a NUL cannot run on into the next
  // field.
  const void* nul = std::memchr(start, '\0', field.size);
  if (!nul) return false;
  out.assign(start, static_cast<const char*>(nul));
  return true;
}

std::string NoEnd(const std::string& what, F::Field field) {
  return what + " has no NUL within its " + std::to_string(field.size) + " bytes";
}

}  // namespace

// Bits the format does not name, the class and data of native records, and bytes after the last
// embedded file are ignored. Encoding a decoded level can therefore give different bytes from
// those read.
bool Decode(const unsigned char* bytes, std::size_t size, LevelContent& level,
            std::string& reason) {
  LevelContent in;
  // The game's own words for these two, the faults a player meets most: a file that is no
  // level at all.
  if (!bytes || size < F::kRobotOffset) {
    reason = "too short for a level file";
    return false;
  }
  if (bytes[F::kVersionOffset] != F::kVersion) {
    reason = "not a level file of version " + std::to_string(F::kVersion);
    return false;
  }
  // The size check above covers the version byte and the 70-byte header, so the counts can be read
  // before the full size is known.
  const unsigned char* header = bytes + F::kHeaderOffset;
  const std::uint64_t layout = Unit(header, F::kLayoutUnit);
  const std::uint64_t counts = Unit(header, F::kCountsUnit);
  in.columnMajor = F::kColumnMajorBit.Get(layout) != 0;
  const auto wallWords = static_cast<std::size_t>(F::kWallWordCount.Get(layout));
  in.otherDimension = static_cast<unsigned>(F::kOtherDimension.Get(layout));
  const auto entities = static_cast<std::size_t>(F::kEntityCount.Get(counts));
  const auto files = static_cast<std::size_t>(F::kFileCount.Get(counts));
  // Once this size is met, the robot block, walls, records and directory can be read without
  // further size checks; just the embedded bytes still need one. The counts are 6 and 7 bits wide,
  // so the sum stays small.
  const std::size_t minimum = F::MinimumSize(wallWords, entities, files);
  if (size < minimum) {
    reason = "its header announces " + std::to_string(wallWords) + " wall words, " +
             std::to_string(entities) + " entities and " + std::to_string(files) +
             " embedded files, which take at least " + std::to_string(minimum) + " bytes; it has " +
             std::to_string(size);
    return false;
  }
  // The field is 6 bits wide and can say up to 63, but a wall word has only 32 bits to look in.
  if (in.otherDimension > static_cast<unsigned>(F::kCellsPerWord)) {
    reason = "its board is " + std::to_string(in.otherDimension) +
             " cells along the bit dimension; a wall word holds " +
             std::to_string(F::kCellsPerWord);
    return false;
  }
  in.floorColour = static_cast<std::uint32_t>(F::kFloorColour.Get(counts));
  in.wallColour = static_cast<std::uint32_t>(F::kWallColour.Get(counts));
  in.thirdColour =
      static_cast<std::uint32_t>(F::kThirdColour.Get(Unit(header, F::kThirdColourUnit)));
  // The test that follows needs isfinite as well as the comparison, since NaN <= 0 is false.
  const auto tileBits = static_cast<std::uint32_t>(Unit(header, F::kTileSize));
  std::memcpy(&in.tileSize, &tileBits, sizeof in.tileSize);
  // The game refuses such a level: no cell could be told from another.
  if (!std::isfinite(in.tileSize) || in.tileSize <= 0.0f) {
    reason = "its tile size is not a positive number";
    return false;
  }
  if (!Text(header, F::kLevelScript, in.levelScript)) {
    reason = NoEnd("the level script name", F::kLevelScript);
    return false;
  }

  const unsigned char* robot = bytes + F::kRobotOffset;
  const std::uint64_t cell = Unit(robot, F::kRobotCellUnit);
  in.startX = static_cast<std::uint8_t>(F::kStartX.Get(cell));
  in.startY = static_cast<std::uint8_t>(F::kStartY.Get(cell));
  in.startHeading = static_cast<unsigned>(F::kStartHeading.Get(cell));
  if (!Text(robot, F::kProgramName, in.program)) {
    reason = NoEnd("the robot's program name", F::kProgramName);
    return false;
  }

  std::size_t at = F::kWallsOffset;
  in.walls.resize(wallWords);
  for (std::uint32_t& word : in.walls) {
    word = static_cast<std::uint32_t>(F::ReadUnit(bytes + at, F::kWallWordSize));
    at += F::kWallWordSize;
  }
  in.entities.resize(entities);
  // Named only for a fault: a level's load does not pay for a text per record.
  const auto which = [](std::size_t index) { return "entity record " + std::to_string(index + 1); };
  // The offset advances in the loop header so that the `continue` for native records still moves
  // on to the next one.
  for (std::size_t i = 0; i < entities; ++i, at += F::kEntityRecordSize) {
    EntityRecord& entity = in.entities[i];
    const unsigned char* record = bytes + at;
    entity.scripted = F::kScriptedBit.Get(Unit(record, F::kEntityFlags)) != 0;
    entity.x = static_cast<std::uint8_t>(Unit(record, F::kEntityCellX));
    entity.y = static_cast<std::uint8_t>(Unit(record, F::kEntityCellY));
    entity.heading =
        static_cast<unsigned>(F::kEntityHeading.Get(Unit(record, F::kEntityHeadingUnit)));
    if (!Text(record, F::kEntityModule, entity.module)) {
      reason = NoEnd(which(i) + "'s " + (entity.scripted ? "module" : "kind"), F::kEntityModule);
      return false;
    }
    // A native record's class and data are not part of it.
    if (!entity.scripted) continue;
    if (!Text(record, F::kEntityClass, entity.className)) {
      reason = NoEnd(which(i) + "'s class", F::kEntityClass);
      return false;
    }
    std::memcpy(entity.data.data(), record + F::kEntityData.offset, kDataSize);
  }
  in.files.resize(files);
  // Lengths are kept until the directory has been read to its end, because the bytes they measure
  // start only after it.
  std::vector<std::size_t> lengths(files);
  for (std::size_t i = 0; i < files; ++i, at += F::kDirectoryEntrySize) {
    if (!Text(bytes + at, F::kFileName, in.files[i].name)) {
      reason = NoEnd("embedded file " + std::to_string(i + 1) + "'s name", F::kFileName);
      return false;
    }
    lengths[i] = static_cast<std::size_t>(Unit(bytes + at, F::kFileLength));
  }
  for (std::size_t i = 0; i < files; ++i) {
    // This cannot wrap: `at` starts at the minimum already checked and grows only by lengths found
    // to fit. With 300 bytes and `at` at 290, a file of 20 is refused with 10 left.
    const std::size_t left = size - at;
    if (lengths[i] > left) {
      reason = "embedded file '" + in.files[i].name +
               "' is cut short: " + std::to_string(lengths[i]) + " bytes announced, " +
               std::to_string(left) + " left";
      return false;
    }
    in.files[i].bytes.assign(reinterpret_cast<const char*>(bytes + at), lengths[i]);
    at += lengths[i];
  }
  level = std::move(in);
  return true;
}

}  // namespace level_source
