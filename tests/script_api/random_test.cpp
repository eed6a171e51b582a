#include "script_api/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace {

// The whole int range hands out the generator's own numbers (shifted by 2^31): the
// 10000th number of std::mt19937 from its default seed is fixed by the standard.
TEST(Random, TheWholeRangeIsTheStandardGeneratorsSequence) {
  random_numbers::Seed(5489);
  int last = 0;
  for (int i = 0; i < 10000; ++i) last = random_numbers::Int(INT_MIN, INT_MAX);
  EXPECT_EQ(static_cast<long long>(last) - INT_MIN, 4123659995LL);
}

// Every part of a range about equally often. The second range is three quarters of
// 2^32: a plain remainder of the generator's number would give its lowest third half of
// all draws instead of a third.
TEST(Random, RangesAreEven) {
  random_numbers::Seed(7);
  std::map<int, int> counts;
  for (int i = 0; i < 30000; ++i) ++counts[random_numbers::Int(-1, 1)];
  ASSERT_EQ(counts.size(), 3u);
  for (const auto& [value, count] : counts) EXPECT_NEAR(count, 10000, 500) << value;

  int lowThird = 0;
  for (int i = 0; i < 30000; ++i)
    lowThird += random_numbers::Int(INT_MIN, (1 << 30) - 1) < -(1 << 30);
  EXPECT_NEAR(lowThird, 10000, 500);

  int upper = 0;
  for (int i = 0; i < 10000; ++i) {
    const float x = random_numbers::Float();
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    upper += x >= 0.5f;
  }
  EXPECT_NEAR(upper, 5000, 300);
}

}  // namespace
