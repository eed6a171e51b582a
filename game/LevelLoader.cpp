#include "game/LevelLoader.h"

#include <angelscript.h>

#include <set>
#include <utility>
#include <vector>

#include "base/PlainFile.h"
#include "base/TextCase.h"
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

// Names as the host keeps modules: in lower case.
using BuiltNames = std::set<std::string>;

void BuildEmbeddedScripts(const Level& level, ScriptManager& scripts, BuiltNames& built) {
  for (const std::string& name : level.FileNames()) {
    if (!EndsWith(name, ".as")) continue;
    Level::File file = level.OpenFile(name);
    scripts.LoadFromStream(name, file);
    built.insert(ToLower(name));
  }
}

// The module of a script name, loaded first unless the host has it or this load built
// it already (and failed): from the level's embedded file of that name, else from disk.
// Null when there is none to be had.
asIScriptModule* ModuleFor(const Level& level, ScriptManager& scripts, const std::string& name,
                           const BuiltNames& built) {
  const std::string lower = ToLower(name);
  if (!scripts.IsLoaded(name) && built.count(lower) == 0) {
    if (level.HasFile(name)) {
      Level::File file = level.OpenFile(name);
      scripts.LoadFromStream(name, file);
    } else {
      scripts.LoadFromFile(name);
    }
  }
  asIScriptEngine* engine = scripts.GetEngine();
  return engine ? engine->GetModule(lower.c_str(), asGM_ONLY_IF_EXISTS) : nullptr;
}

void Place(Entity& entity, const Level& level, const LevelImage::EntityRecord& record) {
  entity.setPosition(level.CellCentre(record.cx, record.cy));
  entity.setRotation(static_cast<float>(record.quarterTurns) * 90.0f);
}

}  // namespace

bool LevelLoader::Load(Level& level, const std::string& path) const {
  // Nothing past the largest level the format can describe is ever read: a bigger file
  // is no level, and reading it whole could exhaust the memory.
  std::string bytes;
  if (!ReadPlainFile(path, LevelFormat::kLargestUsefulSize, bytes)) return false;
  return LoadBytes(level, bytes.data(), bytes.size());
}

bool LevelLoader::LoadBytes(Level& level, const char* bytes, std::size_t size) const {
  LevelImage image;
  if (!LevelImage::Decode(bytes, size, image)) return false;
  const std::vector<LevelImage::EntityRecord> records = std::move(image.records);
  const std::string levelScript = std::move(image.levelScript);
  level.Apply(std::move(image));

  BuiltNames built;
  if (services.scripts) BuildEmbeddedScripts(level, *services.scripts, built);

  for (const LevelImage::EntityRecord& record : records) {
    if (record.scripted) {
      if (!services.scripts) continue;
      // Without its module or class the record is skipped.
      Entity* entity = CreateScriptEntity(ModuleFor(level, *services.scripts, record.module, built),
                                          record.className.c_str());
      if (!entity) continue;
      entity->Deserialize(record.data, sizeof record.data);
      Place(*entity, level, record);
      // The count the entity was created with is its object's handle.
      level.AddEntity(entity);
    } else {
      // A kind other than "Goal" is skipped.
      Goal* goal = CreateGoal(record.module);
      if (!goal) continue;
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
    ModuleFor(level, *services.scripts, levelScript, built);
  return true;
}
