#pragma once
// Loading a level in one place: the file decoded, the board, robot and files applied,
// the embedded scripts built, and the entities of the records created and placed.

#include <cstddef>
#include <string>

#include "game/LevelServices.h"

class Level;
namespace level_source {
struct LevelContent;
}

class LevelLoader {
 public:
  explicit LevelLoader(LevelServices given) : services(given) {}

  // Reads the whole file and loads it; false, with the reason reported (on standard error
  // and to the host's fault log), when it cannot be read or decoded.
  bool Load(Level& level, const std::string& path) const;
  // False, with the level as it was, for bytes that are no level. Otherwise the level
  // is replaced: each embedded ".as" file is built once (its first build runs its
  // OnLoad, a rebuild its OnReload), then the records' entities are made, then the level
  // script is loaded unless it is already. A record whose module or class cannot be had
  // is skipped. Without the script host no script loads and scripted records are
  // skipped; without the resources goals have no sound. Throws, with the goal not
  // taken, when a goal's sound cannot be loaded.
  bool LoadBytes(Level& level, const char* bytes, std::size_t size) const {
    return LoadBytes(level, bytes, size, "");
  }
  // The same, naming `path` in what it reports: a file the loader refuses, with the
  // reason, and each record it skips, with why.
  bool LoadBytes(Level& level, const char* bytes, std::size_t size, const std::string& path) const;

  // Whether Load would take the file (read as Load reads it, decoded as LoadBytes
  // decodes it), without changing or running anything and without a report.
  static bool CanLoad(const std::string& path);

  // The bytes as the game takes them: the level library's decoding, then what the game
  // refuses of a well-formed level. False, with `why` and `out` as it was, otherwise.
  static bool Decode(const char* bytes, std::size_t size, level_source::LevelContent& out,
                     std::string& why);

 private:
  void Report(const std::string& path, const std::string& message) const;

  LevelServices services;
};
