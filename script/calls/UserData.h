#pragma once
// Every value that native code finds through the script engine or a script context, in
// one place: its key, what it is attached to and the type of the pointer stored. The
// numbers of the host, the window, the font, the level, the factory call and the render
// states are the ones the game has always used; the others only need to differ.

#include <angelscript.h>

namespace sf {
class Font;
class RenderStates;
class RenderWindow;
}  // namespace sf
struct FactoryCall;
class GameState;
class Level;
class ScriptManager;
struct RegisteredVoidCache;
struct StringConstants;
class FaultLog;

namespace user_data {

// Attached to the engine.
enum class EngineKey : AngelScript::asPWORD {
  kHost = 17735,             // the ScriptManager; read by the entity factory
  kTextChecks = 17737,       // the void functions the text checks found registered
  kStringConstants = 17738,  // the string type's cache of literal constants
  kFaultLog = 17739,         // the log that script exceptions are reported to
  kLevel = 7911,             // the game state's level, null when it is not current
  kGameState = 0x4753,       // the game state that LoadLevel loads into
  kWindow = 27361,           // the window; read by the mouse position
  kDefaultFont = 61559,      // the default font; read by the text constructors
};

// Attached to a context.
enum class ContextKey : AngelScript::asPWORD {
  kTimeBudget = 17736,    // the watch of the call's time budget, deleted with the context
  kFactoryCall = 7879,    // while native code runs a script class's factory: what it shares
                          // with it (game/EntityApi.h)
  kRenderStates = 22343,  // the states of the entity whose script draw method runs
};

template <EngineKey Key>
struct EngineSlot;
template <>
struct EngineSlot<EngineKey::kHost> {
  using Type = ScriptManager;
};
template <>
struct EngineSlot<EngineKey::kTextChecks> {
  using Type = RegisteredVoidCache;
};
template <>
struct EngineSlot<EngineKey::kStringConstants> {
  using Type = StringConstants;
};
template <>
struct EngineSlot<EngineKey::kFaultLog> {
  using Type = FaultLog;
};
template <>
struct EngineSlot<EngineKey::kLevel> {
  using Type = Level;
};
template <>
struct EngineSlot<EngineKey::kGameState> {
  using Type = GameState;
};
template <>
struct EngineSlot<EngineKey::kWindow> {
  using Type = sf::RenderWindow;
};
template <>
struct EngineSlot<EngineKey::kDefaultFont> {
  using Type = const sf::Font;
};

template <ContextKey Key>
struct ContextSlot;
template <>
struct ContextSlot<ContextKey::kFactoryCall> {
  using Type = FactoryCall;
};
template <>
struct ContextSlot<ContextKey::kRenderStates> {
  using Type = const sf::RenderStates;
};

template <EngineKey Key>
typename EngineSlot<Key>::Type* Get(AngelScript::asIScriptEngine* engine) {
  return static_cast<typename EngineSlot<Key>::Type*>(
      engine->GetUserData(static_cast<AngelScript::asPWORD>(Key)));
}
// The engine does not own what it is given; the cleanup callbacks below say who frees it.
template <EngineKey Key>
void Set(AngelScript::asIScriptEngine* engine, typename EngineSlot<Key>::Type* value) {
  engine->SetUserData(const_cast<void*>(static_cast<const void*>(value)),
                      static_cast<AngelScript::asPWORD>(Key));
}
template <EngineKey Key>
void SetCleanup(AngelScript::asIScriptEngine* engine, AngelScript::asCLEANENGINEFUNC_t cleanup) {
  engine->SetEngineUserDataCleanupCallback(cleanup, static_cast<AngelScript::asPWORD>(Key));
}

template <ContextKey Key>
typename ContextSlot<Key>::Type* Get(AngelScript::asIScriptContext* context) {
  return static_cast<typename ContextSlot<Key>::Type*>(
      context->GetUserData(static_cast<AngelScript::asPWORD>(Key)));
}
template <ContextKey Key>
void Set(AngelScript::asIScriptContext* context, typename ContextSlot<Key>::Type* value) {
  context->SetUserData(const_cast<void*>(static_cast<const void*>(value)),
                       static_cast<AngelScript::asPWORD>(Key));
}

}  // namespace user_data
