#pragma once
// The user-data slot of the script host (the mechanism: script/calls/UserData.h).

#include "script/calls/UserData.h"

class ScriptManager;

namespace user_data {

inline constexpr EngineKey kHost{17735};  // the ScriptManager; read by the entity factory
template <>
struct EngineSlot<kHost> {
  using Type = ScriptManager;
};

}  // namespace user_data
