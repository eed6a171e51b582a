#pragma once
// The frame cap: frames start on a grid of absolute deadlines, one period apart, so a
// late wake-up or a slow frame shortens the next wait instead of lengthening every
// period. A frame more than a period late starts a new grid at once: no burst of frames
// to catch up.

#include <cstdint>
#include <optional>

#include "app/FrameClock.h"
#include "base/Time.h"

// How the game window paces its frames. By default it keeps to the display's vertical
// sync, and to 60 frames a second where the driver has none (a cap that a 60 Hz sync
// never reaches): a game of this size has no use for more, and an unpaced loop keeps
// cores busy doing nothing. A number asked for caps the frames at it, with no sync; 0
// leaves the loop unpaced (benchmarks, and tests that want every frame at once).
struct Pacing {
  static constexpr unsigned kDefaultCap = 60;
  bool verticalSync = false;
  unsigned cap = 0;  // frames a second FramePacer holds to; 0 never waits
};
Pacing PacingFor(std::optional<unsigned> framesPerSecond);

class FramePacer {
 public:
  // `fps` 0 never waits. `clock` is not owned and must outlive the pacer.
  FramePacer(FrameClock& clock, unsigned fps);

  // The grid starts now, with the first frame's deadline; returns the time.
  Timestamp Start();
  // Waits for the next deadline of the grid and returns the time then, for the frame.
  Timestamp Next();

  // The deadline that Next waits for now (the grid's start when fps is 0).
  Timestamp Deadline() const;

 private:
  Timestamp At(std::int64_t n) const;

  FrameClock& clock;
  unsigned fps;
  // Deadline n is base + n seconds / fps, worked out exactly; the base moves on a
  // whole second at a time so that n stays small (-1 before the first frame).
  Timestamp base;
  std::int64_t frame = 0;
};
