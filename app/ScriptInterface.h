#pragma once
// The game's whole script interface on a host of its own, started without a window, a
// sound device or a game: what tools need to build the game's scripts or list the
// interface. Each extension's additions are listed as the family of its name.

#include <string>
#include <utility>
#include <vector>

#include "app/ApiListing.h"
#include "resources/ResourceManager.h"
#include "script/host/ScriptManager.h"
#include "storage/LinuxFileSystem.h"
#include "storage/SaveStore.h"

class ScriptInterface {
 public:
  // Throws std::runtime_error when the engine cannot start.
  ScriptInterface();
  ScriptInterface(const ScriptInterface&) = delete;
  ScriptInterface& operator=(const ScriptInterface&) = delete;

  ScriptManager& Scripts() { return scripts; }
  const ApiListing& Listing() const { return listing; }
  // The hooks a script can bind, (name, declaration), in the order declared.
  std::vector<std::pair<std::string, std::string>> Hooks() const {
    return scripts.Hooks().Declared();
  }

 private:
  // Resources and saved data first: the host's objects may hold resources until it goes.
  // The checks and listings never touch the player's saved data: the store has no
  // folder, so it keeps what a script sets in memory.
  ResourceManager resources;
  LinuxFileSystem files;
  SaveStore saved{files, ""};
  ScriptManager scripts;
  ApiListing listing;
};
