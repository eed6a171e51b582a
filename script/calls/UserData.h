#pragma once
// How native code finds a value through the script engine or a script context: a slot is
// a key number, what it is attached to and the type of the pointer stored. Each layer
// declares the slots of its own types next to them, in this form:
//
//   namespace user_data {
//   inline constexpr EngineKey kThing{12345};  // what it is, who reads it
//   template <>
//   struct EngineSlot<kThing> {
//     using Type = Thing;
//   };
//   }  // namespace user_data
//
// Every key differs from every other, engine or context (tools/check_layers.py refuses a
// tree where two are the same). The numbers of the host, the window, the font, the level,
// the factory call and the render states are the ones the game has always used.

#include <angelscript.h>

class FaultLog;

namespace user_data {

// A key attached to the engine, and one attached to a context; no values of their own.
enum class EngineKey : AngelScript::asPWORD {};
enum class ContextKey : AngelScript::asPWORD {};

template <EngineKey Key>
struct EngineSlot;
template <ContextKey Key>
struct ContextSlot;

// The slots of this layer.
inline constexpr EngineKey kFaultLog{17739};     // the log that script exceptions are reported to
inline constexpr ContextKey kTimeBudget{17736};  // the watch of the call's time budget, deleted
                                                 // with the context (TimeBudget.cpp)
template <>
struct EngineSlot<kFaultLog> {
  using Type = FaultLog;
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
