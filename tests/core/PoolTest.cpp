// The small-block pool: a block let go is handed out again for a request of its size class, and
// release gives every kept block back to the heap (under the address sanitizer nothing is kept).
#include <gtest/gtest.h>

#include "core/Pool.h"

namespace {

namespace pool = core::pool;

TEST(Pool, BlocksComeBackForTheirSizeClassUntilReleaseGivesThemToTheHeap) {
  pool::release();  // whatever earlier work left on the lists
  const bool kept = pool::pooling();
  void* a = pool::take(40);  // the 48-byte class
  void* b = pool::take(48);
  void* c = pool::take(100);  // the 112-byte class
  ASSERT_TRUE(a && b && c);
  EXPECT_NE(a, b);
  pool::give(a, 40);
  void* again = pool::take(33);  // the same class
  if (kept) {
    EXPECT_EQ(again, a);
  }
  void* other = pool::take(20);  // the 32-byte class
  ASSERT_TRUE(other);
  pool::give(other, 20);
  pool::give(again, 33);
  pool::give(b, 48);
  pool::give(c, 100);
  EXPECT_EQ(pool::release(), kept ? 32u + 48u + 48u + 112u : 0u);
  EXPECT_EQ(pool::release(), 0u) << "the lists are empty after a release";
  void* fresh = pool::take(40);
  ASSERT_TRUE(fresh);
  pool::give(fresh, 40);
  EXPECT_EQ(pool::release(), kept ? 48u : 0u);
}

}  // namespace
