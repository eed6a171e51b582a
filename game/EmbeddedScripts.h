#pragma once
// A level's embedded scripts are modules of their own, named after the level file, so
// that no level can rebuild a game script (or another level's) by embedding its name.
// They include each other by their embedded names.

#include <angelscript.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "base/ScriptName.h"
#include "script/host/ModuleLoader.h"

class EmbeddedFiles;
class ScriptManager;

class EmbeddedScripts {
 public:
  // The scripts a level load has built (or tried to).
  using BuiltNames = std::unordered_set<ScriptName, ScriptName::Hash>;

  // The files are the caller's and outlive this; `path` is the level file as named.
  EmbeddedScripts(const EmbeddedFiles& level, const std::string& path);
  EmbeddedScripts(const EmbeddedScripts&) = delete;
  EmbeddedScripts& operator=(const EmbeddedScripts&) = delete;

  // The script (and section) name of an embedded file: "<path>/<embedded>".
  ScriptName NameOf(const std::string& embedded) const { return ScriptName(prefix + embedded); }
  // The embedded ".as" files, in the level's order.
  std::vector<std::string> ScriptFiles() const;
  // The embedded file's text.
  std::string Text(const std::string& embedded) const;

  // Each embedded ".as" file, built once.
  void BuildAll(ScriptManager& scripts, BuiltNames& built) const;
  bool Build(ScriptManager& scripts, const std::string& embedded) const;
  // Builds the embedded file as Build would and keeps nothing (ModuleLoader::Check).
  bool Check(ScriptManager& scripts, const std::string& embedded) const;

  // The module a record or the level script names, loaded first unless the host has it
  // or this load built it already (and failed): the level's embedded file of that name,
  // else the file on disk. Null when there is none to be had.
  AngelScript::asIScriptModule* ModuleFor(ScriptManager& scripts, const std::string& name,
                                          const BuiltNames& built) const;

 private:
  const EmbeddedFiles& level;
  const std::string prefix;
  ModuleLoader::IncludeReader reader;
};
