#pragma once

#include "base/Time.h"

// Turns real elapsed time into whole fixed steps, carrying the remainder.
class FixedStepper {
 public:
  // A frame runs at most this many steps; the whole steps beyond are dropped. Without a
  // bound, steps slower than their length (a level whose scripts load it again and again)
  // owe more steps each frame than the frame can pay, and the game stops answering.
  static constexpr int kMaxStepsPerFrame = 8;

  explicit FixedStepper(Timespan tick) : tickLength(tick) {}
  // The elapsed time of a new frame.
  void Add(Timespan elapsed) {
    accumulator += elapsed;
    stepsThisFrame = 0;
  }
  // Consumes one step when enough time has accumulated and the frame has steps left.
  bool Step() {
    if (accumulator < tickLength) return false;
    if (stepsThisFrame == kMaxStepsPerFrame) {
      accumulator %= tickLength.count();
      return false;
    }
    ++stepsThisFrame;
    accumulator -= tickLength;
    return true;
  }
  void Reset() {
    accumulator = Timespan::zero();
    stepsThisFrame = 0;
  }
  Timespan Accumulated() const { return accumulator; }
  Timespan TickLength() const { return tickLength; }

 private:
  Timespan tickLength;
  Timespan accumulator{0};
  int stepsThisFrame = 0;
};
