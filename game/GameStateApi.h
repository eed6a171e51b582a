#pragma once
// What scripts may read of the game itself: the robot, the board and the level, in the
// namespaces Robot, Board and Level. Read-only; without a current level every query
// gives zero, an empty string or false. The game state's own functions (LoadLevel,
// PauseGame, ...) are registered here too, by GameState::DeclareScriptInterface.

#include <angelscript.h>

// The "Game state" extension; sf::Vec2 must be registered first.
void RegisterGameStateApi(AngelScript::asIScriptEngine* engine);
