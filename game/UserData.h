#pragma once
// The user-data slots of the game (the mechanism: script/calls/UserData.h).

#include "script/calls/UserData.h"

struct FactoryCall;
class GameState;
class Level;

namespace user_data {

inline constexpr EngineKey kLevel{7911};         // the game state's level, null when not current
inline constexpr EngineKey kGameState{0x4753};   // the game state that LoadLevel loads into
inline constexpr ContextKey kFactoryCall{7879};  // while native code runs a script class's
                                                 // factory: what it shares with it (EntityApi.h)
template <>
struct EngineSlot<kLevel> {
  using Type = Level;
};
template <>
struct EngineSlot<kGameState> {
  using Type = GameState;
};
template <>
struct ContextSlot<kFactoryCall> {
  using Type = FactoryCall;
};

}  // namespace user_data
