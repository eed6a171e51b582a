#include <gtest/gtest.h>

#include <cstdint>

#include "app/FakeFrameClock.h"
#include "app/FramePacer.h"

namespace {

constexpr Timespan us(std::int64_t n) { return Timespan(n * 1000); }
constexpr Timespan ms(std::int64_t n) { return Timespan(n * 1000000); }

// Frames of some work each, on a timer that wakes late every time: the deadlines stay on
// the exact grid, so the lateness never adds up and the mean period is the one asked for.
TEST(FramePacer, WaitsForDeadlinesOnAnExactGridWhateverTheLateness) {
  for (unsigned fps : {1u, 7u, 60u, 144u, 1000u}) {
    SCOPED_TRACE(fps);
    FakeFrameClock clock;
    clock.lateness = us(80);
    FramePacer pacer(clock, fps);
    const Timestamp first = pacer.Start();
    EXPECT_EQ(pacer.Next(), first);  // the first frame is not held back
    EXPECT_TRUE(clock.sleeps.empty());
    const int frames = static_cast<int>(fps) * 3;
    Timestamp last;
    for (int n = 1; n <= frames; ++n) {
      clock.now += us(300);  // the frame's work
      last = pacer.Next();
      ASSERT_EQ(clock.sleeps.size(), static_cast<std::size_t>(n));
      EXPECT_EQ(clock.sleeps.back(), first + Timespan(std::int64_t{n} * 1000000000 / fps)) << n;
      EXPECT_EQ(last, clock.sleeps.back() + clock.lateness);
    }
    EXPECT_EQ(last - first, ms(3000) + clock.lateness);
  }
}

// A frame that runs over by less than a period takes the next frame's wait from it; the
// grid stays, so the mean period is kept.
TEST(FramePacer, ASlowFrameShortensTheNextWait) {
  FakeFrameClock clock;
  FramePacer pacer(clock, 100);  // 10 ms
  const Timestamp first = pacer.Start();
  pacer.Next();
  clock.now += ms(15);
  EXPECT_EQ(pacer.Next(), first + ms(15));  // late: no wait
  EXPECT_TRUE(clock.sleeps.empty());
  clock.now += ms(1);
  EXPECT_EQ(pacer.Next(), first + ms(20));  // back on the grid
  EXPECT_EQ(clock.sleeps.size(), 1u);
}

// After a stall (a long reload, a dragged window) the frames go on a period apart from
// its end: no burst of frames to catch up the time it took.
TEST(FramePacer, AFrameMoreThanAPeriodLateStartsTheGridAnew) {
  FakeFrameClock clock;
  FramePacer pacer(clock, 100);
  const Timestamp first = pacer.Start();
  pacer.Next();
  clock.now += ms(3000);
  const Timestamp resumed = pacer.Next();
  EXPECT_EQ(resumed, first + ms(3000));
  EXPECT_TRUE(clock.sleeps.empty());
  for (int n = 1; n <= 3; ++n) {
    clock.now += ms(1);
    EXPECT_EQ(pacer.Next(), resumed + n * ms(10));
  }
  EXPECT_EQ(clock.sleeps.size(), 3u);
  // Exactly a period late is the edge: the grid starts anew there too; a little less is
  // caught up on the grid.
  ASSERT_EQ(pacer.Deadline(), resumed + ms(40));
  clock.now = pacer.Deadline() + ms(10) - Timespan(1);
  EXPECT_EQ(pacer.Next(), clock.now);
  EXPECT_EQ(pacer.Deadline(), resumed + ms(50));
  clock.now = pacer.Deadline() + ms(10);
  const Timestamp edge = clock.now;
  EXPECT_EQ(pacer.Next(), edge);
  EXPECT_EQ(pacer.Deadline(), edge + ms(10));
  EXPECT_EQ(clock.sleeps.size(), 3u);
}

TEST(FramePacer, NoLimitNeverWaits) {
  FakeFrameClock clock;
  FramePacer pacer(clock, 0);
  pacer.Start();
  for (int i = 0; i < 5; ++i) {
    clock.now += us(10);
    EXPECT_EQ(pacer.Next(), clock.now);
  }
  EXPECT_TRUE(clock.sleeps.empty());
}

}  // namespace

TEST(FramePacer, TheWindowPacesItselfUnlessARateIsAskedFor) {
  struct Case {
    std::optional<unsigned> asked;
    bool verticalSync;
    unsigned cap;
  };
  for (const Case& c : {Case{std::nullopt, true, 60}, Case{30u, false, 30}, Case{0u, false, 0},
                        Case{1000u, false, 1000}}) {
    const Pacing pacing = PacingFor(c.asked);
    EXPECT_EQ(pacing.verticalSync, c.verticalSync) << c.asked.value_or(9999);
    EXPECT_EQ(pacing.cap, c.cap) << c.asked.value_or(9999);
  }
}
