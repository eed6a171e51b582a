#include "app/LinuxFrameClock.h"

#include <time.h>

#include <cerrno>

Timestamp LinuxFrameClock::Now() { return ::Now(); }

void LinuxFrameClock::SleepUntil(Timestamp deadline) {
  const std::int64_t ns = deadline.time_since_epoch().count();
  if (ns <= 0) return;
  timespec at;
  at.tv_sec = static_cast<time_t>(ns / 1000000000);
  at.tv_nsec = static_cast<long>(ns % 1000000000);
  // A signal ends the sleep early; the same absolute time is asked for again.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}
