#pragma once
// The hooks the game state declares and calls, beside the main loop's.

#include <string>

#include "script/hooks/Hook.h"

// The bits typed on a beat and the name of the command they made.
inline constexpr Hook<std::string, std::string> kOnCommand{
    "OnCommand", "void f(const string&in, const string&in)"};
// After a level's end sequence, once the level is empty.
inline constexpr Hook<> kOnLevelEnd{"OnLevelEnd", "void f()"};
