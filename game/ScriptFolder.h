#pragma once
// The game scripts of one folder (Game/) kept in step with it while the game runs: every
// script found there built at entry; a new one, or one whose last build failed, built on
// its next save; a script that went away unloaded once it has stayed away for a moment.

#include <string>
#include <unordered_map>
#include <vector>

#include "base/ScriptName.h"
#include "base/Time.h"

class ScriptManager;

class ScriptFolder {
 public:
  // Editors that save by moving the old file aside put a new one in its place within
  // milliseconds; a file away for longer is taken as gone.
  static constexpr Timespan kGracePeriod{500000000};

  // `folder` is relative to the working folder, as the watcher reports paths; only
  // files whose name matches `pattern` (FileList.h) are scripts.
  explicit ScriptFolder(std::string folder = "Game", std::string pattern = "*.as");

  // The host is the application's and outlives the folder; null: nothing ever loads.
  void SetHost(ScriptManager* host) { scripts = host; }

  // Builds every script of the folder (depth first), as at start: their OnLoad runs.
  void LoadAll();
  // Unloads every script it built or was told of; waiting removals are dropped.
  void UnloadAll();

  // A file was written (a normal path, see WorkingPaths.h). A script of the folder the
  // host does not run (new, moved in, or whose builds all failed) is built here: true.
  // A script the host runs is left to the caller's reload: false, as for other files.
  // Either way a removal of it still waiting is called off.
  bool Changed(const std::string& path);
  // A file or folder went away. The scripts the host has loaded from it, or that this
  // folder knows below it, are unloaded by Update once kGracePeriod has passed, unless
  // they are back by then. Calling it again starts the period anew.
  void Removed(const std::string& path, Timestamp now);
  // Unloads what stayed away for the whole period, with one line on standard error for
  // each script that was running. Cheap when nothing waits.
  void Update(Timestamp now);

  // The scripts known, as spelled on disk: those found at entry and those added since.
  const std::vector<ScriptName>& Files() const { return files; }
  bool Waiting() const { return !removals.empty(); }

 private:
  bool IsScript(const std::string& path) const;
  void Unload(const ScriptName& script);

  std::string folder;
  std::string pattern;
  ScriptManager* scripts = nullptr;
  std::vector<ScriptName> files;
  std::unordered_map<std::string, Timestamp> removals;  // path -> when it is taken as gone
};
