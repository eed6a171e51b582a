#pragma once
#include "app/FrameClock.h"

// FrameClock on CLOCK_MONOTONIC (the steady clock's own): the sleep is one
// clock_nanosleep to an absolute time, so its lateness never adds up from frame to frame.
class LinuxFrameClock : public FrameClock {
 public:
  Timestamp Now() override;
  void SleepUntil(Timestamp deadline) override;
};
