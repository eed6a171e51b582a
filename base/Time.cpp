/*
 * Converts between monotonic stamps and Unix seconds, and prints stamps and spans. One anchor
 * pairs a reading of each clock; a conversion measures the distance from it on one clock and
 * applies that to the other, so later changes to the system clock do not shift results. The
 * ToString functions go through the stream operators, and printing a stamp goes through
 * ToUnixSeconds.
 */
#include "base/Time.h"

#include <ctime>
#include <iomanip>
#include <ostream>
#include <sstream>

namespace {

ClockAnchor ReadAnchor() {
  ClockAnchor anchor;
  anchor.stamp = Now();
  auto wall = std::chrono::system_clock::now().time_since_epoch();
  anchor.wallTime =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(wall)
          .count();
  return anchor;
}

// Read before main runs; Anchor() also covers use from other static initialisers.
const ClockAnchor& anchorAtStart = Anchor();

}  // namespace

const ClockAnchor& Anchor() {
  // Built on the first call, whichever initialiser makes it, and shared from then on.
  static const ClockAnchor anchor = ReadAnchor();
  return anchor;
}

namespace {

// Stamps and spans wrap around in two's complement, as their script arithmetic does;
// signed overflow would be undefined for stamps far from now.
std::int64_t Wrapped(std::uint64_t value) { return static_cast<std::int64_t>(value); }
std::uint64_t Bits(std::int64_t value) { return static_cast<std::uint64_t>(value); }

}  // namespace

std::int64_t ToUnixSeconds(Timestamp stamp) {
  // The distance from the anchor, cut from nanoseconds to 100 ns units: a stamp 2.5 s after it
  // gives 2500000000 / 100 = 25000000. The final division by 10000000 drops the fraction towards
  // zero.
  const std::int64_t d = Wrapped(Bits(stamp.time_since_epoch().count()) -
                                 Bits(Anchor().stamp.time_since_epoch().count())) /
                         100;
  return Wrapped(Bits(d) + Bits(Anchor().wallTime)) / 10000000;
}

Timestamp FromUnixSeconds(std::int64_t seconds) {
  // The same steps backwards: with the anchor's wallTime at 80000000 (8 s), second 10 gives
  // (100000000 - 80000000) * 100 = 2000000000 ns, a stamp 2 s after the anchor.
  const std::uint64_t ns = (Bits(seconds) * 10000000u - Bits(Anchor().wallTime)) * 100u;
  return Timestamp(Timespan(Wrapped(Bits(Anchor().stamp.time_since_epoch().count()) + ns)));
}

std::ostream& operator<<(std::ostream& out, Timespan span) {
  const std::int64_t c = span.count();
  std::ios_base::fmtflags flags = out.flags();
  std::streamsize precision = out.precision();
  // A pending width would pad just the first piece written, so it is cleared here and put back at
  // the end.
  std::streamsize width = out.width(0);
  // Negative spans of whatever size end here too, so -5 s prints as "-5000000000ns". Upper bounds
  // are inclusive: 1000 prints "1000ns" and 1500 prints "1.50us".
  if (c <= 1000) {
    out << c << "ns";
  } else {
    float value = static_cast<float>(c);
    const char* unit;
    if (c <= 1000000) {
      value /= 1000.0f;
      unit = "us";
    } else if (c <= 1000000000) {
      value /= 1000000.0f;
      unit = "ms";
    } else if (c <= 60000000000) {
      value /= 1000000000.0f;
      unit = "s";
    } else if (c <= 3600000000000) {
      value = value / 1000000000.0f / 60.0f;
      unit = "m";
    } else {
      value = value / 1000000000.0f / 3600.0f;
      unit = "h";
    }
    out << std::fixed << std::setprecision(2) << value << unit;
  }
  out.flags(flags);
  out.precision(precision);
  out.width(width);
  return out;
}

std::ostream& operator<<(std::ostream& out, Timestamp stamp) {
  std::time_t seconds = static_cast<std::time_t>(ToUnixSeconds(stamp));
  std::tm local{};
  localtime_r(&seconds, &local);
  // The fill persists but setw covers one insertion, hence its repetition; March comes out as
  // "03".
  char fill = out.fill('0');
  std::streamsize width = out.width(0);
  out << std::setw(4) << local.tm_year + 1900 << '-' << std::setw(2) << local.tm_mon + 1 << '-'
      << std::setw(2) << local.tm_mday << ' ' << std::setw(2) << local.tm_hour << ':'
      << std::setw(2) << local.tm_min << ':' << std::setw(2) << local.tm_sec;
  out.fill(fill);
  out.width(width);
  return out;
}

std::string ToString(Timespan span) {
  std::ostringstream s;
  s << span;
  return s.str();
}

std::string ToString(Timestamp stamp) {
  std::ostringstream s;
  s << stamp;
  return s.str();
}
