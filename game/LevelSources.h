#pragma once
// The level sources of the working folder (levels/NAME.txt) built again into NAME.lvl,
// beside the other levels, whenever one of them or a file one embeds is saved: the level
// tool's build, run by the game. A source that does not build is reported where compile
// errors are, and the level file it would replace stays as it was.

#include <map>
#include <string>
#include <vector>

#include "base/Time.h"

class FaultLog;

class LevelSources {
 public:
  // `folder` holds the sources, relative to the working folder, where the levels go.
  explicit LevelSources(std::string folder = "levels");

  // Where faults go (the host's log; null: standard error). Not owned.
  void SetFaults(FaultLog* log) { faults = log; }

  // Reads every source once to learn the files it embeds; builds nothing, says nothing.
  void Scan();
  // A file was written (a normal path, see WorkingPaths.h). When it is a source, or a file
  // sources embed, those sources are built: true.
  bool Changed(const std::string& path, Timestamp now);
  // A source that went away is forgotten; its level stays.
  void Removed(const std::string& path);

  // "levels/NAME.txt" builds "NAME.lvl"; "" for a path that is no source.
  std::string LevelOf(const std::string& path) const;

 private:
  // Builds one source; false, with the fault reported, when it does not build or the
  // level cannot be written.
  bool Build(const std::string& source, Timestamp now);
  void Report(const std::string& source, int line, const std::string& message, Timestamp now);

  std::string folder;
  FaultLog* faults = nullptr;
  std::map<std::string, std::vector<std::string>> embedded;  // source -> files, absolute
};
