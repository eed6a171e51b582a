// Loading a level from its file: every check first, then the new content.
#include <angelscript.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "app/Application.h"
#include "app/PlainFile.h"
#include "game/Entity.h"
#include "game/EntityApi.h"
#include "game/Goal.h"
#include "game/Level.h"
#include "game/LevelFormat.h"
#include "script/ScriptManager.h"

using namespace AngelScript;
namespace F = LevelFormat;

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

struct EntityRecord {
  bool scripted;
  std::uint8_t cx;
  std::uint8_t cy;
  unsigned quarterTurns;
  std::string module;  // scripted: module and file; native: the kind
  std::string className;
  char data[32];
};

// Everything a file says, read and checked before the level changes.
struct LevelImage {
  bool columnMajor;
  unsigned wallWords;
  unsigned otherDimension;
  sf::Color floorColour;
  sf::Color wallColour;
  float tileSize;
  std::string levelScript;
  std::uint8_t startX;
  std::uint8_t startY;
  unsigned startQuarterTurns;
  std::string programName;
  std::vector<std::uint32_t> walls;
  std::vector<EntityRecord> records;
  std::map<std::string, std::vector<char>> files;
};

const unsigned char* Bytes(const char* p) { return reinterpret_cast<const unsigned char*>(p); }

// A text field's characters before its NUL; false when the field holds no NUL.
bool ReadName(const char* block, F::Field field, std::string& out) {
  const char* start = block + field.offset;
  const void* nul = std::memchr(start, '\0', field.size);
  if (!nul) return false;
  out.assign(start, static_cast<const char*>(nul));
  return true;
}

std::uint64_t Unit(const char* block, F::Field field) {
  return F::ReadUnit(Bytes(block + field.offset), field.size);
}

sf::Color Colour(std::uint64_t rgb) {
  return sf::Color(static_cast<sf::Uint8>(rgb >> 16), static_cast<sf::Uint8>(rgb >> 8),
                   static_cast<sf::Uint8>(rgb), 255);
}

bool Decode(const char* bytes, std::size_t size, LevelImage& image) {
  if (size < F::kRobotOffset) return false;
  // The stream's positions are 32-bit; no level comes near that size.
  Level::File in(bytes, static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX)));
  char version = 0;
  char header[F::kHeaderSize];
  if (in.read(&version, 1) != 1 || static_cast<std::uint8_t>(version) != F::kVersion) return false;
  if (in.read(header, F::kHeaderSize) != static_cast<sf::Int64>(F::kHeaderSize)) return false;

  const std::uint64_t layout = Unit(header, F::kLayoutUnit);
  const std::uint64_t counts = Unit(header, F::kCountsUnit);
  image.columnMajor = F::kColumnMajorBit.Get(layout) != 0;
  image.wallWords = static_cast<unsigned>(F::kWallWordCount.Get(layout));
  image.otherDimension = static_cast<unsigned>(F::kOtherDimension.Get(layout));
  const auto entities = static_cast<std::size_t>(F::kEntityCount.Get(counts));
  const auto fileCount = static_cast<std::size_t>(F::kFileCount.Get(counts));
  if (in.getSize() < static_cast<sf::Int64>(F::MinimumSize(image.wallWords, entities, fileCount)))
    return false;
  // The bit dimension selects a bit of a 32-bit word: a wider board cannot be stored.
  if (image.otherDimension > static_cast<unsigned>(F::kCellsPerWord)) return false;
  image.floorColour = Colour(F::kFloorColour.Get(counts));
  image.wallColour = Colour(F::kWallColour.Get(counts));
  std::memcpy(&image.tileSize, header + F::kTileSize.offset, sizeof image.tileSize);
  // No cell could be told from another on such a board.
  if (!std::isfinite(image.tileSize) || image.tileSize <= 0.0f) return false;
  if (!ReadName(header, F::kLevelScript, image.levelScript)) return false;

  char robot[F::kRobotSize];
  in.read(robot, F::kRobotSize);
  const std::uint64_t cell = Unit(robot, F::kRobotCellUnit);
  image.startX = static_cast<std::uint8_t>(F::kStartX.Get(cell));
  image.startY = static_cast<std::uint8_t>(F::kStartY.Get(cell));
  image.startQuarterTurns = static_cast<unsigned>(F::kStartHeading.Get(cell));
  if (!ReadName(robot, F::kProgramName, image.programName)) return false;

  image.walls.resize(image.wallWords);
  for (std::uint32_t& word : image.walls) {
    char unit[F::kWallWordSize];
    in.read(unit, F::kWallWordSize);
    word = static_cast<std::uint32_t>(F::ReadUnit(Bytes(unit), F::kWallWordSize));
  }

  image.records.resize(entities);
  for (EntityRecord& record : image.records) {
    char block[F::kEntityRecordSize];
    in.read(block, F::kEntityRecordSize);
    record.scripted = F::kScriptedBit.Get(Unit(block, F::kEntityFlags)) != 0;
    record.cx = static_cast<std::uint8_t>(Unit(block, F::kEntityCellX));
    record.cy = static_cast<std::uint8_t>(Unit(block, F::kEntityCellY));
    record.quarterTurns =
        static_cast<unsigned>(F::kEntityHeading.Get(Unit(block, F::kEntityHeadingUnit)));
    if (!ReadName(block, F::kEntityModule, record.module)) return false;
    // A native record's class field is not part of it.
    if (record.scripted && !ReadName(block, F::kEntityClass, record.className)) return false;
    std::memcpy(record.data, block + F::kEntityData.offset, sizeof record.data);
  }

  struct DirectoryEntry {
    std::string name;
    std::size_t length;
  };
  std::vector<DirectoryEntry> directory(fileCount);
  for (DirectoryEntry& entry : directory) {
    char block[F::kDirectoryEntrySize];
    in.read(block, F::kDirectoryEntrySize);
    if (!ReadName(block, F::kFileName, entry.name)) return false;
    entry.length = static_cast<std::size_t>(Unit(block, F::kFileLength));
  }
  // A later entry of a name replaces the earlier content; the bytes of both are used up.
  for (const DirectoryEntry& entry : directory) {
    std::vector<char>& content = image.files[entry.name];
    content.assign(entry.length, '\0');
    if (in.read(content.data(), static_cast<sf::Int64>(entry.length)) !=
        static_cast<sf::Int64>(entry.length))
      return false;
  }
  return true;
}

std::string Lower(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

}  // namespace

bool Level::Load(const std::string& path) {
  // Nothing past the largest level the format can describe is ever read: a bigger file
  // is no level, and reading it whole could exhaust the memory.
  std::string bytes;
  if (!ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes)) return false;
  return Parse(bytes.data(), bytes.size());
}

namespace {

// Loads the module unless the host has it: from the level's embedded file of that name,
// else from disk. Returns the module, or null when there is none to be had.
asIScriptModule* ModuleFor(const Level& level, ScriptManager& scripts, const std::string& name) {
  if (!scripts.IsLoaded(name)) {
    if (level.HasFile(name)) {
      Level::File file = level.OpenFile(name);
      scripts.LoadFromStream(name, file);
    } else {
      scripts.LoadFromFile(name);
    }
  }
  asIScriptEngine* engine = scripts.GetEngine();
  // The host keeps modules under the lower-case form of the script's name.
  return engine ? engine->GetModule(Lower(name).c_str(), asGM_ONLY_IF_EXISTS) : nullptr;
}

void RunOnLoad(asIScriptModule* module) {
  asIScriptFunction* onLoad = module ? module->GetFunctionByDecl("void OnLoad()") : nullptr;
  if (!onLoad) return;
  asIScriptEngine* engine = module->GetEngine();
  asIScriptContext* context = engine->RequestContext();
  if (!context) return;
  if (context->Prepare(onLoad) >= 0) {
    ScriptManager::Execute(context);
    context->Unprepare();
  }
  engine->ReturnContext(context);
}

}  // namespace

bool Level::Parse(const char* bytes, std::size_t size) {
  if (!app || !bytes) return false;
  LevelImage image;
  if (!Decode(bytes, size, image)) return false;

  Reset();
  if (image.columnMajor) {
    width = static_cast<int>(image.wallWords);
    height = static_cast<int>(image.otherDimension);
  } else {
    height = static_cast<int>(image.wallWords);
    width = static_cast<int>(image.otherDimension);
  }
  tileSize = image.tileSize;
  columnMajor = image.columnMajor;
  walls = std::move(image.walls);
  floorColour = image.floorColour;
  wallColour = image.wallColour;

  const float rotation = static_cast<float>(image.startQuarterTurns) * 90.0f;
  robot.setPosition(CellCentre(image.startX, image.startY));
  robot.setRotation(rotation);
  robot.program = CreateProgram(image.programName);
  robot.speed = robot.targetSpeed = 0.0f;
  robot.heading = robot.targetHeading = rotation * kRadiansPerDegree;

  files = std::move(image.files);

  ScriptManager& scripts = *app->Get<ScriptManager>();
  for (const EntityRecord& record : image.records) {
    Entity* entity = nullptr;
    if (record.scripted) {
      // Without its module or class the record is skipped.
      entity =
          CreateScriptEntity(ModuleFor(*this, scripts, record.module), record.className.c_str());
      if (!entity) continue;
      entity->Deserialize(record.data, sizeof record.data);
    } else {
      // A kind other than "Goal" is skipped.
      entity = CreateGoal(record.module);
      if (!entity) continue;
    }
    entity->setPosition(CellCentre(record.cx, record.cy));
    entity->setRotation(static_cast<float>(record.quarterTurns) * 90.0f);
    if (record.scripted) {
      AddEntity(entity);
    } else {
      // The creation count goes once the level holds the goal, or when it refuses it.
      struct Creation {
        Entity* entity;
        ~Creation() { entity->Release(); }
      } creation{entity};
      AddEntity(entity);
    }
  }

  if (!image.levelScript.empty()) RunOnLoad(ModuleFor(*this, scripts, image.levelScript));
  return true;
}
