/*
 * Checks how time spans and timestamps print, and how stamps convert to and from Unix seconds.
 * Printing must also leave the caller's stream settings as they were.
 */
#include "base/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <sstream>

namespace {

struct SpanCase {
  std::int64_t ns;
  const char* text;
};

TEST(TimespanText, Ranges) {
  // A unit gives way only above its limit: 1000 stays in ns, 1001 becomes 1.00us, and exactly 60 s
  // is still 60.00s. Negative spans stay in ns.
  const SpanCase cases[] = {
      {0, "0ns"},
      {750, "750ns"},
      {1000, "1000ns"},
      {1001, "1.00us"},
      {1000000, "1000.00us"},
      {1500000, "1.50ms"},
      {1000000001, "1.00s"},
      {60000000000, "60.00s"},
      {90000000000, "1.50m"},
      {3600000000000, "60.00m"},
      {5400000000000, "1.50h"},
      {-2500000, "-2500000ns"},
  };
  for (const SpanCase& c : cases) {
    EXPECT_EQ(ToString(Timespan(c.ns)), c.text) << c.ns;
  }
}

TEST(TimespanText, LeavesStreamFormattingAlone) {
  std::ostringstream out;
  out << std::scientific << std::setprecision(3) << std::setfill('*');
  // The 0.5 and the padded 7 come after the span to show that its two fixed decimals did not leak.
  out << Timespan(1500000) << ' ' << 0.5 << ' ' << std::setw(4) << 7;
  EXPECT_EQ(out.str(), "1.50ms 5.000e-01 ***7");
  EXPECT_EQ(out.precision(), 3);
  EXPECT_TRUE(out.flags() & std::ios_base::scientific);
}

TEST(TimestampText, FormatsLocalTimeAndRestoresFill) {
  // Stamps print in local time, so the zone is pinned; tzset makes the C library reread TZ.
  setenv("TZ", "UTC", 1);
  tzset();
  // 2015-12-14 09:05:03 UTC
  Timestamp stamp = FromUnixSeconds(1450083903);
  std::ostringstream out;
  out << std::setfill('#') << stamp << ' ' << std::setw(3) << 1;
  EXPECT_EQ(out.str(), "2015-12-14 09:05:03 ##1");
}

// Far from now the conversions wrap around like the script arithmetic on stamps, instead
// of overflowing (undefined, and caught by the sanitizer runs); near it they are exact.
TEST(UnixSeconds, RoundTripNearNowAndWrapFarAway) {
  for (const std::int64_t seconds : {std::int64_t(0), std::int64_t(1700000000)})
    EXPECT_EQ(ToUnixSeconds(FromUnixSeconds(seconds)), seconds);
  // -62135596800 s is about -6.2e19 ns, past the 64-bit limit near 9.2e18, so the result is not
  // compared.
  for (const std::int64_t seconds : {INT64_MIN, std::int64_t(-62135596800), INT64_MAX})
    (void)ToUnixSeconds(FromUnixSeconds(seconds));
  for (const std::int64_t count : {INT64_MIN, INT64_MAX}) {
    std::ostringstream out;
    out << Timestamp(Timespan(count));
    EXPECT_FALSE(out.str().empty());
  }
}

}  // namespace
