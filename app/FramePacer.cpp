#include "app/FramePacer.h"

FramePacer::FramePacer(FrameClock& clock, unsigned fps) : clock(clock), fps(fps) {}

Timestamp FramePacer::Start() {
  base = clock.Now();
  frame = 0;
  return base;
}

Timestamp FramePacer::Deadline() const {
  if (fps == 0) return base;
  return base + Timespan(frame * 1000000000 / fps);
}

Timestamp FramePacer::Next() {
  const Timestamp now = clock.Now();
  if (fps == 0) return now;
  const Timestamp previous = Deadline();
  ++frame;
  if (frame == fps) {
    base += Timespan(1000000000);
    frame = 0;
  }
  const Timestamp due = Deadline();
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
