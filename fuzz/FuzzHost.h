#pragma once
// The game's script interface as the game state sets it up, running in a scratch working
// directory that holds the game's sounds. Made once per process and shared by the targets:
// building the engine for every input would leave little time for the inputs.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Level.h"
#include "game/LevelServices.h"

class Application;
class ScriptManager;

namespace fuzz {

class FuzzHost {
 public:
  static FuzzHost& Get();

  // Runs `body` inside the scratch directory with the console streams discarded, then
  // takes away what the input left behind (the level's content and every module loaded
  // since start-up), so that no input sees the one before.
  void Run(const std::function<void()>& body);

  ScriptManager& Scripts();
  // The script host and resources, for loading levels.
  LevelServices Services() const;
  // The level the script interface creates entities on, as the game state's is.
  Level& GetLevel() { return *level; }

 private:
  FuzzHost();
  void Clear();

  std::string scratch;
  // Made only once the audio device is chosen: the robot's sound opens it.
  std::unique_ptr<Level> level;
  Application* app;  // never destroyed: the process ends with the fuzz run
  std::vector<std::string> startupModules;
};

}  // namespace fuzz
