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
#include "game/LevelImage.h"
#include "level_format/LevelFormat.h"
#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"

using namespace AngelScript;

namespace {

void Place(Entity& entity, const Level& level, const LevelImage::EntityRecord& record) {
  entity.setPosition(level.CellCentre(record.cx, record.cy));
  entity.setRotation(static_cast<float>(record.quarterTurns) * 90.0f);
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

bool LevelLoader::CanLoad(const std::string& path) {
  std::string bytes;
  LevelImage image;
  return ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes) &&
         LevelImage::Decode(bytes.data(), bytes.size(), image);
}

bool LevelLoader::LoadBytes(Level& level, const char* bytes, std::size_t size,
                            const std::string& path) const {
  LevelImage image;
  std::string why;
  if (!LevelImage::Decode(bytes, size, image, &why)) {
    Report(path, "cannot load the level: " + why);
    return false;
  }
  const std::vector<LevelImage::EntityRecord> records = std::move(image.records);
  const std::string levelScript = std::move(image.levelScript);
  level.Apply(std::move(image));

  EmbeddedScripts::BuiltNames built;
  const EmbeddedScripts embedded(level.Files(), path);
  if (services.scripts) embedded.BuildAll(*services.scripts, built);

  for (std::size_t index = 0; index < records.size(); ++index) {
    const LevelImage::EntityRecord& record = records[index];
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
      entity->Deserialize(record.data, sizeof record.data);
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
