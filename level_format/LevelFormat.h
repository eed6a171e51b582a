#pragma once
// The .lvl byte format, in one place for the loader and for whatever writes levels.
// Multi-byte values are little-endian with no alignment; bit fields count from bit 0,
// the least significant bit of the little-endian unit they sit in. Text fields end with
// a NUL inside their width. A 24-bit colour holds red in its top 8 bits, then green,
// then blue.

#include <cstddef>
#include <cstdint>

namespace LevelFormat {

// A run of bits within a little-endian unit.
struct BitField {
  unsigned first;
  unsigned width;

  constexpr std::uint64_t Mask() const {
    return width >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << width) - 1;
  }
  constexpr std::uint64_t Get(std::uint64_t unit) const { return (unit >> first) & Mask(); }
  constexpr std::uint64_t Put(std::uint64_t unit, std::uint64_t value) const {
    return (unit & ~(Mask() << first)) | ((value & Mask()) << first);
  }
};

// A fixed-width field at an offset within its block.
struct Field {
  std::size_t offset;
  std::size_t size;
};

// Reads and writes an unsigned little-endian unit of `size` bytes (at most 8).
inline std::uint64_t ReadUnit(const unsigned char* bytes, std::size_t size) {
  std::uint64_t unit = 0;
  for (std::size_t i = size; i-- > 0;) unit = (unit << 8) | bytes[i];
  return unit;
}
inline void WriteUnit(unsigned char* bytes, std::size_t size, std::uint64_t unit) {
  for (std::size_t i = 0; i < size; ++i, unit >>= 8) bytes[i] = static_cast<unsigned char>(unit);
}

constexpr std::uint8_t kVersion = 4;

// The blocks of a file, front to back.
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kHeaderOffset = 1;
constexpr std::size_t kHeaderSize = 70;
constexpr std::size_t kRobotOffset = kHeaderOffset + kHeaderSize;  // 71
constexpr std::size_t kRobotSize = 80;
constexpr std::size_t kWallsOffset = kRobotOffset + kRobotSize;  // 151
constexpr std::size_t kWallWordSize = 4;
constexpr std::size_t kEntityRecordSize = 109;
constexpr std::size_t kDirectoryEntrySize = 50;

// Header, offsets from its start.
constexpr Field kLayoutUnit{0, 2};
constexpr BitField kColumnMajorBit{0, 1};
constexpr BitField kWallWordCount{1, 6};   // A
constexpr BitField kOtherDimension{7, 6};  // B, in cells
constexpr Field kCountsUnit{2, 8};
constexpr BitField kEntityCount{0, 7};  // E
constexpr BitField kFileCount{7, 7};    // F
constexpr BitField kFloorColour{14, 24};
constexpr BitField kWallColour{38, 24};
constexpr Field kThirdColourUnit{10, 8};
constexpr BitField kThirdColour{0, 24};
constexpr Field kTileSize{18, 4};  // 32-bit float
constexpr Field kLevelScript{22, 48};

// Robot block, offsets from its start.
constexpr Field kRobotCellUnit{0, 8};
constexpr BitField kStartX{0, 8};
constexpr BitField kStartY{8, 8};
constexpr BitField kStartHeading{16, 2};  // quarter turns
constexpr Field kProgramName{8, 72};

// Entity record, offsets from its start.
constexpr Field kEntityFlags{0, 1};
constexpr BitField kScriptedBit{0, 1};
constexpr Field kEntityCellX{1, 1};
constexpr Field kEntityCellY{2, 1};
constexpr Field kEntityHeadingUnit{3, 2};
constexpr BitField kEntityHeading{0, 2};  // quarter turns
constexpr Field kEntityModule{5, 48};     // scripted: module and file; native: the kind
constexpr Field kEntityClass{53, 24};     // scripted only
constexpr Field kEntityData{77, 32};      // scripted only: handed to Deserialize

// Embedded-file directory entry.
constexpr Field kFileName{0, 48};
constexpr Field kFileLength{48, 2};

// A wall word holds 32 cells: the dimension that selects the bit is at most this.
constexpr int kCellsPerWord = 32;

// The smallest file that holds the blocks the header announces.
constexpr std::size_t MinimumSize(std::size_t wallWords, std::size_t entities, std::size_t files) {
  return kWallsOffset + kWallWordSize * wallWords + kEntityRecordSize * entities +
         kDirectoryEntrySize * files;
}

// The largest file whose every byte a level can use: all the blocks the widest counts
// announce, and every embedded file at its longest.
constexpr std::size_t kLargestUsefulSize =
    MinimumSize(kWallWordCount.Mask(), kEntityCount.Mask(), kFileCount.Mask()) +
    kFileCount.Mask() * ((std::size_t(1) << (8 * kFileLength.size)) - 1);

}  // namespace LevelFormat
