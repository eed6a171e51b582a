/*
 * Lets running scripts query and steer the game through small free functions registered with the
 * AngelScript engine. A call reaches a wrapper here, which takes the engine from the active
 * context and looks up the level or the game state in that engine's user data, so the wrappers
 * keep no pointer between calls. When the lookup finds nothing, a query returns a zero value and a
 * command does nothing. Queries live in script namespaces, while the functions that act on the
 * game state are global and registered separately, together with the hooks and the pre-build
 * callback.
 */
#include "game/GameStateApi.h"

#include <SFML/System/Vector2.hpp>
#include <cmath>
#include <cstdint>
#include <string>

#include "game/EntityApi.h"
#include "game/GameHooks.h"
#include "game/GameState.h"
#include "game/Level.h"
#include "game/LevelLoader.h"
#include "game/UserData.h"
#include "script/host/ScriptManager.h"
#include "script_api/Namespace.h"

using namespace AngelScript;

namespace {

// 180 divided by pi: a heading of 1.5708 radians becomes about 90 degrees.
constexpr float kDegreesPerRadian = 57.295776f;

// The level in play, found through the engine of the running call: null when there is
// no game state, or it has no board (before the first load, after a level's end).
const Level* Current() {
  // The active context is null when no script is executing on this thread, so a call made straight
  // from native code gets the defaults.
  asIScriptContext* context = asGetActiveContext();
  const Level* level = context ? user_data::Get<user_data::kLevel>(context->GetEngine()) : nullptr;
  // LevelLoader refuses a board without walls data, so a level it has loaded passes this test.
  return level && !level->walls.empty() ? level : nullptr;
}

// Unlike Current, this asks for no board, so commands still reach the game state between levels.
GameState* Game() {
  asIScriptContext* context = asGetActiveContext();
  return context ? user_data::Get<user_data::kGameState>(context->GetEngine()) : nullptr;
}

sf::Vector2f RobotPosition() {
  const Level* level = Current();
  return level ? level->robot.getPosition() : sf::Vector2f();
}
float RobotHeading() {
  const Level* level = Current();
  if (!level) return 0.0f;
  // The robot turns without bound; scripts compare against 0, 90, 180 and 270.
  float degrees = std::fmod(level->robot.heading * kDegreesPerRadian, 360.0f);
  // fmod keeps the sign of its dividend: -450 degrees arrives here as -90 and leaves as 270.
  if (degrees < 0.0f) degrees += 360.0f;
  // A hair below zero rounds up to 360 itself.
  return degrees < 360.0f ? degrees : 0.0f;
}
float RobotSpeed() {
  const Level* level = Current();
  return level ? level->robot.speed : 0.0f;
}
// Zero is also a real column, so the result alone does not tell a script whether a level is in
// play.
int RobotCellX() {
  const Level* level = Current();
  return level ? level->CellOf(level->robot.getPosition().x) : 0;
}
int RobotCellY() {
  const Level* level = Current();
  return level ? level->CellOf(level->robot.getPosition().y) : 0;
}

int BoardWidth() {
  const Level* level = Current();
  return level ? level->width : 0;
}
int BoardHeight() {
  const Level* level = Current();
  return level ? level->height : 0;
}
float BoardTileSize() {
  const Level* level = Current();
  return level ? level->tileSize : 0.0f;
}
bool BoardIsWall(int x, int y) {
  const Level* level = Current();
  // The game treats cells off the board as blocked; scripts ask about walls.
  if (!level || x < 0 || y < 0 || x >= level->width || y >= level->height) return false;
  // The casts keep only the low eight bits, so the range test has to come first: 256 would turn
  // into cell 0 and -1 into 255.
  return level->CellBlocked(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

std::string LevelFile() {
  const GameState* game = Game();
  return game && Current() ? game->LevelPath() : std::string();
}
// Whether LoadLevel would load the file: so it needs the game state LoadLevel loads into,
// but not a current level (OnLevelEnd is where the next one is chosen).
bool LevelCanLoad(const std::string& path) { return Game() && LevelLoader::CanLoad(path); }

// The game state's own functions, "Game" in the listing.
void LoadLevelFromScript(const std::string& path) {
  asIScriptContext* context = asGetActiveContext();
  if (!context) return;
  // Without a game state (at exit) there is nothing to load a level into.
  if (GameState* state = user_data::Get<user_data::kGameState>(context->GetEngine()))
    state->LoadLevel(path);
}

void PauseFromScript(bool paused) {
  if (GameState* state = Game()) state->SetPaused(paused);
}

bool PausedFromScript() {
  GameState* state = Game();
  return state && state->Paused();
}

// Answers from the state's Ending(), not by counting completed goals.
bool WonFromScript() {
  GameState* state = Game();
  return state && state->Ending();
}

float BeatFromScript() {
  GameState* state = Game();
  return state ? state->BeatProgress() : 0.0f;
}

void QuitFromScript() {
  if (GameState* state = Game()) state->AskToQuit();
}

void StartFromScript(const std::string& path) {
  if (GameState* state = Game()) state->StartLevel(path);
}

void TypeKeysFromScript(const std::string& keys) {
  if (GameState* state = Game()) state->TypeKeys(keys);
}

// The engine refuses a second registration of the same declaration, so the lookup lets
// DeclareScriptInterface run again on one engine.
void RegisterOnce(asIScriptEngine* engine, const char* declaration, const asSFuncPtr& function) {
  if (!engine->GetGlobalFunctionByDecl(declaration))
    engine->RegisterGlobalFunction(declaration, function, asCALL_CDECL);
}

void RegisterRobot(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "Robot");
  // The engine cannot check the declaration text against the C++ function, so return type and
  // parameters must be changed in both together.
  engine->RegisterGlobalFunction("sf::Vec2 Position()", asFUNCTION(RobotPosition), asCALL_CDECL);
  engine->RegisterGlobalFunction("float Heading()", asFUNCTION(RobotHeading), asCALL_CDECL);
  engine->RegisterGlobalFunction("float Speed()", asFUNCTION(RobotSpeed), asCALL_CDECL);
  engine->RegisterGlobalFunction("int CellX()", asFUNCTION(RobotCellX), asCALL_CDECL);
  engine->RegisterGlobalFunction("int CellY()", asFUNCTION(RobotCellY), asCALL_CDECL);
}

void RegisterBoard(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "Board");
  engine->RegisterGlobalFunction("int Width()", asFUNCTION(BoardWidth), asCALL_CDECL);
  engine->RegisterGlobalFunction("int Height()", asFUNCTION(BoardHeight), asCALL_CDECL);
  engine->RegisterGlobalFunction("float TileSize()", asFUNCTION(BoardTileSize), asCALL_CDECL);
  engine->RegisterGlobalFunction("bool IsWall(int x, int y)", asFUNCTION(BoardIsWall),
                                 asCALL_CDECL);
}

void RegisterLevel(asIScriptEngine* engine) {
  NamespaceGuard ns(engine, "Level");
  // The string type must already be registered and stand for std::string, which these functions
  // take and return.
  engine->RegisterGlobalFunction("string File()", asFUNCTION(LevelFile), asCALL_CDECL);
  engine->RegisterGlobalFunction("bool CanLoad(const string&in path)", asFUNCTION(LevelCanLoad),
                                 asCALL_CDECL);
}

}  // namespace

// These registrations skip the lookup RegisterOnce makes, so this is meant to run once per engine.
void RegisterGameStateApi(asIScriptEngine* engine) {
  RegisterRobot(engine);
  RegisterBoard(engine);
  RegisterLevel(engine);
}

void GameState::DeclareScriptInterface(ScriptManager& scripts) {
  asIScriptEngine* engine = scripts.GetEngine();
  // Only the functions need the engine; the hooks and the callback below are set up even when it
  // is null.
  if (engine) {
    RegisterOnce(engine, "void LoadLevel(const string&in)", asFUNCTION(LoadLevelFromScript));
    RegisterOnce(engine, "void StartLevel(const string&in)", asFUNCTION(StartFromScript));
    RegisterOnce(engine, "void PauseGame(bool)", asFUNCTION(PauseFromScript));
    RegisterOnce(engine, "bool GamePaused()", asFUNCTION(PausedFromScript));
    RegisterOnce(engine, "void TypeKeys(const string&in)", asFUNCTION(TypeKeysFromScript));
    RegisterOnce(engine, "bool LevelWon()", asFUNCTION(WonFromScript));
    RegisterOnce(engine, "float BeatProgress()", asFUNCTION(BeatFromScript));
    RegisterOnce(engine, "void QuitGame()", asFUNCTION(QuitFromScript));
  }
  scripts.Hooks().Declare(kOnCommand);
  scripts.Hooks().Declare(kOnLevelEnd);
  scripts.Modules().SetPreBuildCallback(&AddScriptEntitySection);
}
