// The small-block pool: a block let go is handed out again for a request of its size class, and
// release gives every kept block back to the heap (under the address sanitizer nothing is kept).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/InlineVector.h"
#include "core/Pool.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

#if defined(__SANITIZE_ADDRESS__)
#define POOL_TEST_OTHER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_TEST_OTHER_ALLOCATOR 1
#endif
#endif

namespace {

// The collection on growth: blocks freed after a collection set one off once they add up to the
// margin, counted from the fewest free bytes seen since, so that memory taken from the heap's
// free blocks and freed again counts too.
TEST(Heap, CollectsOnceTheFreedBytesSinceTheLowestReachTheMargin) {
#if defined(POOL_TEST_OTHER_ALLOCATOR) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap here is not glibc's";
#else
  namespace heap = core::heap;
  constexpr size_t kBlock = size_t{64} << 10, kBlocks = 48, kMargin = size_t{1} << 20;  // 3 MiB in all
  // Blocks with a kept block after each: freeing them leaves free space inside the heap (none
  // of it at its end, which free() would give back by itself).
  std::vector<void*> blocks, kept;
  const auto take = [](size_t bytes) {
    void* b = std::malloc(bytes);
    std::memset(b, 1, bytes);
    return b;
  };
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(take(kBlock));
    kept.push_back(take(kBlock));
  }
  const auto freeBlocks = [&] {
    for (void* b : blocks) std::free(b);
    blocks.clear();
  };
  freeBlocks();
  heap::trim();
  // Taken again from that free space, the heap's free bytes drop; freed, they come back.
  for (size_t i = 0; i < kBlocks; ++i) blocks.push_back(take(kBlock));
  EXPECT_FALSE(heap::trimIfGrown(kMargin)) << "nothing was freed since the collection";
  freeBlocks();
  EXPECT_TRUE(heap::trimIfGrown(kMargin)) << "3 MiB freed since the lowest seen";
  EXPECT_FALSE(heap::trimIfGrown(kMargin)) << "the collection is the new lowest";
  for (size_t i = 0; i < 4; ++i) blocks.push_back(take(kBlock));
  EXPECT_FALSE(heap::trimIfGrown(kMargin));
  freeBlocks();
  EXPECT_FALSE(heap::trimIfGrown(kMargin)) << "a quarter of the margin is not enough";
  for (void* b : kept) std::free(b);
#endif
}

// One arena for every thread: a thread started afterwards takes its blocks from the main heap, so
// malloc's report still lists one heap. Run in a process of its own (a fresh one, not a fork),
// where no earlier thread has left an arena that a new thread would take over.
TEST(Heap, ThreadsStartedAfterSharingOneArenaUseTheMainHeap) {
#if defined(POOL_TEST_OTHER_ALLOCATOR) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap here is not glibc's";
#else
  const auto heapsAfterAThread = [](bool share) {
    if (share) core::heap::shareOneArena();
    std::thread([] {
      void* block = std::malloc(64);
      std::memset(block, 1, 64);
      std::free(block);
    }).join();
    char* report = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&report, &length);
    malloc_info(0, out);
    std::fclose(out);
    int heaps = 0;
    for (const char* at = report; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) ++heaps;
    std::free(report);
    return heaps;
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The unshared run shows that the count sees a thread's own arena.
  EXPECT_EXIT(std::_Exit(heapsAfterAThread(false)), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(std::_Exit(heapsAfterAThread(true)), ::testing::ExitedWithCode(1), "");
#endif
}

}  // namespace

// Blocks for objects that a walk over many reads whole start a line of memory, whatever their
// size, and the shared object made in one lives and goes as any other.
TEST(LineAllocator, BlocksStartALineAndSharedObjectsInThemGoOnce) {
  core::LineAllocator<char> lines;
  for (const std::size_t bytes : {1u, 24u, 64u, 65u, 296u, 1000u}) {
    std::vector<char*> blocks;
    for (int i = 0; i < 5; ++i) blocks.push_back(lines.allocate(bytes));
    for (char* b : blocks) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % core::LineAllocator<char>::kLine, 0u) << bytes;
      std::memset(b, 0xAB, bytes);
    }
    for (char* b : blocks) lines.deallocate(b, bytes);
  }
  int gone = 0;
  struct Counted {
    int* gone;
    int value;
    ~Counted() { ++*gone; }
  };
  {
    auto shared = core::makeLineAligned<Counted>(Counted{&gone, 7});
    const auto copy = shared;
    EXPECT_EQ(copy->value, 7);
    gone = 0;  // the temporary the object was made from
    shared.reset();
    EXPECT_EQ(gone, 0);
  }
  EXPECT_EQ(gone, 1);
}

// A list that keeps its first values in place holds what was appended, in order, below and past
// the values it keeps in place; copies are lists of their own.
TEST(InlineVector, HoldsEveryValueInOrderInPlaceAndPastIt) {
  for (const int count : {0, 1, 3, 4, 5, 9, 40}) {
    core::InlineVector<int32_t, 4> list;
    std::vector<int32_t> expected;
    for (int i = 0; i < count; ++i) {
      list.push_back(i * 3 - 7);
      expected.push_back(i * 3 - 7);
    }
    ASSERT_EQ(list.size(), expected.size()) << count;
    EXPECT_EQ(list.empty(), count == 0);
    EXPECT_TRUE(list == expected) << count;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list[i], expected[i]) << count << " " << i;
    if (count > 0) {
      EXPECT_EQ(list.back(), expected.back()) << count;
    }
    EXPECT_EQ(std::find(list.begin(), list.end(), 5) != list.end(), count > 4) << count;
    core::InlineVector<int32_t, 4> copy(list);
    core::InlineVector<int32_t, 4> assigned;
    assigned.push_back(99);
    assigned = list;
    list.push_back(1000);  // the copies do not follow
    EXPECT_TRUE(copy == expected) << count;
    EXPECT_TRUE(assigned == expected) << count;
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back(4);
    EXPECT_TRUE(list == std::vector<int32_t>{4}) << count;
  }
  // A list of one in place (a mover's list of what it met): emptied and filled again past its
  // place, as every move does, it holds what the last filling put in.
  core::InlineVector<const int*, 1> met;
  const int values[3] = {1, 2, 3};
  for (int round = 0; round < 3; ++round) {
    met.clear();
    for (int i = 0; i <= round; ++i) met.push_back(&values[i]);
    ASSERT_EQ(met.size(), size_t(round + 1));
    for (int i = 0; i <= round; ++i) EXPECT_EQ(met[size_t(i)], &values[i]) << round;
    EXPECT_EQ(met.back(), &values[round]);
  }
}
