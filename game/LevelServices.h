#pragma once
// What loading and playing a level needs from the application: the script host and the
// resources. Neither is owned; either may be missing, and what needs it is then left out.

class ResourceManager;
class ScriptManager;

struct LevelServices {
  ScriptManager* scripts = nullptr;
  ResourceManager* resources = nullptr;
};
