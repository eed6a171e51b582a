#pragma once
// What tests read of a game state that the game itself never asks for: the keys typed
// toward the beat, the history, the ball, the beat's sounds, the end sequence's timers
// and the game scripts. A friend of GameState, so that the state's public face stays
// what the game uses.

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <list>
#include <string>

#include "game/GameState.h"

class GameStateProbe {
 public:
  explicit GameStateProbe(const GameState& inspected) : state(inspected) {}

  const std::string& Input() const { return state.beat.Keys(); }
  const std::list<std::string>& History() const { return state.history; }
  float EndTimer() const { return state.endTimer; }
  float BallDirection() const { return state.ballDirection; }
  float BallOffset() const { return state.ballOffset; }
  // A one-key input at the beat, typed in its late window: it waits out the grace for a
  // second key before it becomes a command.
  bool Held() const { return state.beat.Held(); }
  // Seconds left of the cue that keys typed during the end sequence were ignored.
  float IgnoredCue() const { return state.ignoredCue; }
  const sf::Sound& BeatSound() const { return state.sound; }
  const sf::SoundBuffer* TickSound() const { return state.tickSound.get(); }
  const sf::SoundBuffer* FailSound() const { return state.failSound.get(); }
  const sf::SoundBuffer* SuccessSound() const { return state.successSound.get(); }
  const ScriptFolder& GameScripts() const { return state.scriptFolder; }

 private:
  const GameState& state;  // the caller's; outlives the probe
};
