#include "game/LevelLoader.h"

#include <angelscript.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "base/PlainFile.h"
#include "base/TextCase.h"
#include "game/EmbeddedScripts.h"
#include "game/Entity.h"
#include "game/EntityApi.h"
#include "game/Goal.h"
#include "game/Level.h"
#include "level_format/LevelFormat.h"
#include "level_source/LevelPack.h"
#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"

using namespace AngelScript;

namespace {

void Place(Entity& entity, const Level& level, const level_source::EntityRecord& record) {
  entity.setPosition(level.CellCentre(record.x, record.y));
  entity.setRotation(static_cast<float>(record.heading) * 90.0f);
}

}  // namespace

void LevelLoader::Report(const std::string& path, const std::string& message) const {
  const std::string file = path.empty() ? "level" : path;
  if (services.scripts)
    services.scripts->Faults().ReportProblem(file, 0, message, Now());
  else
    Log::Problem(file, 0, message);
}

bool LevelLoader::Load(Level& level, const std::string& path) const {
  // Nothing past the largest level the format can describe is ever read: a bigger file
  // is no level, and reading it whole could exhaust the memory.
  std::string bytes;
  if (!ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes)) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
      Report(path, "cannot load the level: no such file in " +
                       std::filesystem::current_path(error).string());
    else if (!std::filesystem::is_regular_file(status))
      Report(path, "cannot load the level: not a plain file");
    else
      Report(path, "cannot load the level: it cannot be read or is larger than any level");
    return false;
  }
  return LoadBytes(level, bytes.data(), bytes.size(), path);
}

bool LevelLoader::Decode(const char* bytes, std::size_t size, level_source::LevelContent& out,
                         std::string& why) {
  level_source::LevelContent decoded;
  if (!level_source::Decode(reinterpret_cast<const unsigned char*>(bytes), size, decoded, why))
    return false;
  // The format allows it, and the level tool reads it, but no play could ever end: there
  // is no cell for the robot and none for a goal.
  if (decoded.walls.empty() || decoded.otherDimension == 0) {
    why = "a board without cells";
    return false;
  }
  out = std::move(decoded);
  return true;
}

bool LevelLoader::CanLoad(const std::string& path) {
  std::string bytes;
  level_source::LevelContent decoded;
  std::string why;
  return ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes) &&
         Decode(bytes.data(), bytes.size(), decoded, why);
}

bool LevelLoader::LoadBytes(Level& level, const char* bytes, std::size_t size,
                            const std::string& path) const {
  level_source::LevelContent decoded;
  std::string why;
  if (!Decode(bytes, size, decoded, why)) {
    Report(path, "cannot load the level: " + why);
    return false;
  }
  const std::vector<level_source::EntityRecord> records = std::move(decoded.entities);
  const std::string levelScript = std::move(decoded.levelScript);
  level.Apply(std::move(decoded));

  EmbeddedScripts::BuiltNames built;
  const EmbeddedScripts embedded(level.Files(), path);
  if (services.scripts) embedded.BuildAll(*services.scripts, built);

  for (std::size_t index = 0; index < records.size(); ++index) {
    const level_source::EntityRecord& record = records[index];
    if (record.scripted) {
      if (!services.scripts) continue;
      // Without its module or class the record is skipped.
      Entity* entity =
          CreateScriptEntity(embedded.ModuleFor(*services.scripts, record.module, built),
                             record.className.c_str(), &why);
      if (!entity) {
        Report(path, "entity record " + std::to_string(index + 1) + " (class '" + record.className +
                         "' of " + record.module + ") skipped: " + why);
        continue;
      }
      entity->Deserialize(reinterpret_cast<const char*>(record.data.data()),
                          static_cast<unsigned>(record.data.size()));
      Place(*entity, level, record);
      // The count the entity was created with is its object's handle.
      level.AddEntity(entity);
    } else {
      // A kind other than "Goal" is skipped.
      Goal* goal = CreateGoal(record.module);
      if (!goal) {
        Report(path, "entity record " + std::to_string(index + 1) + " skipped: no native kind '" +
                         record.module + "'");
        continue;
      }
      // The creation count goes once the level holds the goal, or when its sound cannot
      // be loaded: the goal is not taken then, and the failure goes to the caller.
      struct Creation {
        Entity* entity;
        ~Creation() { entity->Release(); }
      } creation{goal};
      if (services.resources) goal->soundBuffer = services.resources->GetSoundBuffer("goal.wav");
      Place(*goal, level, record);
      level.AddEntity(goal);
    }
  }

  if (services.scripts && !levelScript.empty())
    embedded.ModuleFor(*services.scripts, levelScript, built);
  return true;
}
