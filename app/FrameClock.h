#pragma once
// What the frame cap needs of the platform, as a seam: the monotonic clock and a sleep
// until a point on it. LinuxFrameClock in the game, a fake that moves by hand in tests.

#include "base/Time.h"

class FrameClock {
 public:
  virtual ~FrameClock() = default;
  virtual Timestamp Now() = 0;
  // Returns at `deadline` or soon after; at once when it has passed.
  virtual void SleepUntil(Timestamp deadline) = 0;
};
