#include "app/FramePacer.h"

Pacing PacingFor(std::optional<unsigned> framesPerSecond) {
  if (!framesPerSecond) return Pacing{true, Pacing::kDefaultCap};
  return Pacing{false, *framesPerSecond};
}

FramePacer::FramePacer(FrameClock& frameClock, unsigned rate) : clock(frameClock), fps(rate) {}

Timestamp FramePacer::Start() {
  base = clock.Now();
  // The grid's first deadline is now: the first frame is not held back.
  frame = -1;
  return base;
}

Timestamp FramePacer::At(std::int64_t n) const { return base + Timespan(n * 1000000000 / fps); }

Timestamp FramePacer::Deadline() const { return fps == 0 ? base : At(frame + 1); }

Timestamp FramePacer::Next() {
  const Timestamp now = clock.Now();
  if (fps == 0) return now;
  const Timestamp previous = At(frame);
  ++frame;
  if (frame == fps) {
    base += Timespan(1000000000);
    frame = 0;
  }
  const Timestamp due = At(frame);
  if (now - due >= due - previous) {
    // Behind by a whole period or more: this frame starts the grid anew.
    base = now;
    frame = 0;
    return now;
  }
  if (now >= due) return now;  // a little late: no wait, and the next wait is shorter
  clock.SleepUntil(due);
  return clock.Now();
}
