// The answers kept beside the state walk's type maps: a way holds one key at a time.

#include <gtest/gtest.h>

#include "script/reload/RecentCache.h"

namespace {

TEST(RecentCache, FindsOnlyWhatItKeptForThatKey) {
  int first = 1, second = 2;
  RecentCache<int, int, 8> byId;
  EXPECT_EQ(byId.Find(0), nullptr) << "an empty way's key must not match";
  byId.Keep(3, &first);
  byId.Keep(4, &second);
  EXPECT_EQ(byId.Find(3), &first);
  EXPECT_EQ(byId.Find(11), nullptr) << "another key of the same way";
  byId.Keep(11, &second);
  EXPECT_EQ(byId.Find(3), nullptr) << "pushed out of its way";
  EXPECT_EQ(byId.Find(4), &second) << "other ways keep theirs";
  byId.Keep(5, nullptr);
  EXPECT_EQ(byId.Find(5), nullptr);
  byId.Forget();
  EXPECT_EQ(byId.Find(11), nullptr);

  RecentCache<const int*, int> last;
  last.Keep(&first, &second);
  EXPECT_EQ(last.Find(&first), &second);
  EXPECT_EQ(last.Find(&second), nullptr);
}

}  // namespace
