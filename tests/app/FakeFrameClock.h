#pragma once
// FrameClock by hand: the test moves `now` for the work of a frame; a sleep records its
// deadline and wakes `lateness` after it, as the system's timers do.

#include <vector>

#include "app/FrameClock.h"

class FakeFrameClock : public FrameClock {
 public:
  Timestamp Now() override { return now; }
  void SleepUntil(Timestamp deadline) override {
    sleeps.push_back(deadline);
    if (now < deadline) now = deadline + lateness;
  }

  Timestamp now{Timespan(5000000000)};
  Timespan lateness{0};
  std::vector<Timestamp> sleeps;
};
