/*
 * Feeds the clock report and the precision measurement made-up values, so that the results do not
 * depend on the machine's clock.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/Application.h"

namespace {

const char* kWarning = "This might lead to problems running the application on your platform...";

TEST(ClockLines, WarnsOnlyAboveTwoMilliseconds) {
  struct Case {
    Timespan precision;
    const char* shown;
    bool warns;
  };
  // The limit itself is quiet: 2000000 ns gives no warning and 2000001 ns does, though both show
  // as 2.00ms.
  const Case cases[] = {{Timespan(100), "100ns", false},
                        {Timespan(2000000), "2.00ms", false},
                        {Timespan(2000001), "2.00ms", true}};
  for (const Case& c : cases) {
    std::ostringstream out;
    PrintClockLines(out, Timestamp(), c.precision);
    const std::string text = out.str();
    EXPECT_NE(text.find(std::string("\nClock precision seems to be ~") + c.shown + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(kWarning) != std::string::npos, c.warns) << text;
  }
}

TEST(ClockPrecision, IsTheSmallestObservedStep) {
  // A clock that ticks by 3 ms, but once by 1 ms.
  std::int64_t t = 0;
  int calls = 0;
  auto clock = [&] {
    ++calls;
    // Two of three readings repeat the last time, so zero steps must not count. The 1 ms step
    // comes at reading 300, so a shorter measurement would give 3 ms.
    if (calls % 3 == 0) t += (calls == 300 ? 1000000 : 3000000);
    return Timestamp(Timespan(t));
  };
  EXPECT_EQ(MeasureClockPrecision(clock), Timespan(1000000));
}

}  // namespace
