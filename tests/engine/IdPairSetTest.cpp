// The step's set of actor-id pairs: ordered pairs, any ids, emptied by clear and growing past
// its first table.
#include <gtest/gtest.h>

#include <climits>

#include "virelon/engine/IdPairSet.h"

namespace {

// Checks membership of ordered int pairs: a repeated insert counts once, and negative or extreme
// ids are accepted. A cleared set must be usable again, so the second test takes one set through
// three rounds of fill, check and clear.
TEST(IdPairSet, HoldsOrderedPairsUntilCleared) {
  virelon::IdPairSet set;
  EXPECT_FALSE(set.contains(0, 0));
  set.insert(3, 7);
  set.insert(3, 7);
  set.insert(-1, INT_MAX);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains(3, 7));
  EXPECT_FALSE(set.contains(7, 3)) << "the pair is ordered";
  EXPECT_TRUE(set.contains(-1, INT_MAX));
  EXPECT_FALSE(set.contains(INT_MAX, -1));
  set.clear();
  EXPECT_TRUE(set.empty());
  EXPECT_FALSE(set.contains(3, 7));
  set.insert(7, 3);
  EXPECT_TRUE(set.contains(7, 3));
  EXPECT_FALSE(set.contains(3, 7));
}

TEST(IdPairSet, KeepsEveryPairWhileGrowingAndForgetsThemOnClear) {
  virelon::IdPairSet set;
  for (int round = 0; round < 3; ++round) {
    // Round r stores (i, i + r), so i = 5 gives (5, 5), (5, 6) and (5, 7); no pair recurs in a
    // later round, and one that survived a clear is noticed.
    for (int i = 0; i < 500; ++i) set.insert(i, i + round);
    EXPECT_EQ(set.size(), 500u);
    for (int i = 0; i < 500; ++i) {
      ASSERT_TRUE(set.contains(i, i + round)) << i;
      if (round > 0) {
        ASSERT_FALSE(set.contains(i, i + round - 1)) << "cleared with the last round: " << i;
      }
    }
    set.clear();
  }
}

}  // namespace
