/*
 * Turns a level's embedded files into script modules, putting the level's prefix before each name
 * that goes to the script host. Building and checking pass the same include reader, which looks
 * includes up among the embedded files. BuildAll records the scripts it tried, and ModuleFor
 * consults that record before it loads one on demand.
 */
#include "game/EmbeddedScripts.h"

#include "base/TextCase.h"
#include "game/EmbeddedFiles.h"
#include "script/host/ScriptManager.h"

using namespace AngelScript;

EmbeddedScripts::EmbeddedScripts(const EmbeddedFiles& files, const std::string& path)
    : level(files), prefix((path.empty() ? std::string("level") : path) + "/") {
  // The reader captures this, so a copied object's reader would still go through the original; the
  // class is therefore not copyable.
  reader = [this](const std::string& include, std::string& section, std::string& text) {
    if (!level.HasFile(include)) return false;
    section = NameOf(include).Shown();
    text = Text(include);
    return true;
  };
}

std::vector<std::string> EmbeddedScripts::ScriptFiles() const {
  std::vector<std::string> names;
  for (const std::string& name : level.FileNames())
    if (EndsWith(name, ".as")) names.push_back(name);
  return names;
}

std::string EmbeddedScripts::Text(const std::string& embedded) const {
  MemoryFile file = level.OpenFile(embedded);
  std::string text(static_cast<std::size_t>(file.getSize()), '\0');
  if (!text.empty()) text.resize(static_cast<std::size_t>(file.read(text.data(), file.getSize())));
  return text;
}

void EmbeddedScripts::BuildAll(ScriptManager& scripts, BuiltNames& built) const {
  for (const std::string& name : level.FileNames()) {
    if (!EndsWith(name, ".as")) continue;
    Build(scripts, name);
    // Recorded whether or not the build succeeded, so that ModuleFor does not try a broken script
    // again.
    built.insert(NameOf(name));
  }
}

bool EmbeddedScripts::Build(ScriptManager& scripts, const std::string& embedded) const {
  MemoryFile file = level.OpenFile(embedded);
  return scripts.LoadFromStream(NameOf(embedded), file, &reader);
}

bool EmbeddedScripts::Check(ScriptManager& scripts, const std::string& embedded) const {
  const std::string text = Text(embedded);
  return scripts.Modules().Check(NameOf(embedded), text.data(), text.size(), &reader);
}

asIScriptModule* EmbeddedScripts::ModuleFor(ScriptManager& scripts, const std::string& name,
                                            const BuiltNames& built) const {
  const bool embedded = level.HasFile(name);
  // With the path "a.lvl", an embedded "x.as" is looked up as "a.lvl/x.as"; a name the level lacks
  // stays unprefixed.
  const ScriptName script = embedded ? NameOf(name) : ScriptName(name);
  // The record is only read here: a script that fails below is tried again at the next call unless
  // the caller adds it.
  if (!scripts.Modules().IsLoaded(script) && built.count(script) == 0) {
    if (embedded)
      Build(scripts, name);
    else
      scripts.LoadFromFile(script);
  }
  // An unloaded script's module may linger in the engine: it is no script to use.
  if (!scripts.Modules().IsLoaded(script)) return nullptr;
  asIScriptEngine* engine = scripts.GetEngine();
  return engine ? engine->GetModule(script.Key().c_str(), asGM_ONLY_IF_EXISTS) : nullptr;
}
