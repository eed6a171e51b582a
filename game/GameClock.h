#pragma once
// Where the game state reads "now" from: the steady clock in the game, a clock that
// tests move by hand.

#include "base/Time.h"

class GameClock {
 public:
  virtual ~GameClock() = default;
  virtual Timestamp Now() const = 0;
};

class SteadyGameClock : public GameClock {
 public:
  Timestamp Now() const override { return ::Now(); }
};
