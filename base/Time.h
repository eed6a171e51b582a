#pragma once
// The program's two time values and their text forms.

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

// A duration in nanoseconds; may be negative.
using Timespan = std::chrono::nanoseconds;
// A point on the monotonic clock, in nanoseconds since that clock's epoch.
using Timestamp = std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds>;

inline Timestamp Now() { return std::chrono::steady_clock::now(); }

// Read once during static initialisation, back to back, and never refreshed.
struct ClockAnchor {
  Timestamp stamp;
  std::int64_t wallTime;  // 100 ns units since 1970-01-01 00:00:00 UTC
};
const ClockAnchor& Anchor();

// Seconds since 1970-01-01 UTC for a stamp, through the anchor.
std::int64_t ToUnixSeconds(Timestamp stamp);
// The stamp of a point given in seconds since 1970-01-01 UTC.
Timestamp FromUnixSeconds(std::int64_t seconds);

// Both text forms leave the stream's fill, precision, width and flags as they were.
std::ostream& operator<<(std::ostream& out, Timespan span);
std::ostream& operator<<(std::ostream& out, Timestamp stamp);
std::string ToString(Timespan span);
std::string ToString(Timestamp stamp);
