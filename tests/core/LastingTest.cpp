// The lasting region: inside a scope, operator new hands out the region's blocks (packed by size
// class, a block let go handed out again for its class), outside a scope and above the largest
// class the heap's, and so in a pause within a scope; delete sends every block back where it
// came from. Under the address sanitizer there is no region and every block is the heap's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Lasting.h"

namespace {

namespace lasting = core::lasting;

TEST(Lasting, AScopesBlocksComeFromTheRegionAndGoBackToIt) {
  if (!lasting::available()) GTEST_SKIP() << "no region in this build";
  auto outside = std::make_unique<int>(1);
  EXPECT_FALSE(lasting::owns(outside.get()));
  std::unique_ptr<std::string> text;
  std::vector<char> large;
  {
    const lasting::Scope scope;
    text = std::make_unique<std::string>(100, 'x');  // the object and its characters
    large.resize(lasting::kLargest + 1);
    {
      const lasting::Scope nested;
      EXPECT_TRUE(lasting::owns(std::make_unique<double>(2).get()));
    }
    EXPECT_TRUE(lasting::owns(std::make_unique<double>(3).get())) << "the outer scope still holds";
  }
  EXPECT_TRUE(lasting::owns(text.get()));
  EXPECT_TRUE(lasting::owns(text->data()));
  EXPECT_FALSE(lasting::owns(large.data())) << "above the largest class: the heap's";
  EXPECT_FALSE(lasting::owns(std::make_unique<int>(4).get())) << "no scope any more";

  // Blocks let go outside the scope go back to the region (in 16-byte classes: the string object
  // of 32 bytes, its 101 bytes of characters in 112), and a scope's next block of a class takes
  // the one let go last again.
  const void* freed = text->data();
  const std::size_t before = lasting::bytesInUse();
  text.reset();
  EXPECT_EQ(lasting::bytesInUse(), before - (32 + 112));
  const lasting::Scope scope;
  auto again = std::make_unique<char[]>(101);
  EXPECT_EQ(again.get(), freed);
  EXPECT_EQ(lasting::bytesInUse(), before - 32);
}

TEST(Lasting, APauseTakesFromTheHeapUntilAScopeWithinItHoldsAgain) {
  if (!lasting::available()) GTEST_SKIP() << "no region in this build";
  const lasting::Scope scope;
  {
    const lasting::Pause pause;
    EXPECT_FALSE(lasting::owns(std::make_unique<int>(1).get()));
    const lasting::Scope within;
    EXPECT_TRUE(lasting::owns(std::make_unique<int>(2).get()));
  }
  EXPECT_TRUE(lasting::owns(std::make_unique<int>(3).get())) << "the pause is over";
}

TEST(Lasting, AScopeHoldsOnlyOnItsOwnThread) {
  if (!lasting::available()) GTEST_SKIP() << "no region in this build";
  const lasting::Scope scope;
  bool fromRegion = true;
  std::thread([&fromRegion] { fromRegion = lasting::owns(std::make_unique<int>(5).get()); }).join();
  EXPECT_FALSE(fromRegion);
  EXPECT_TRUE(lasting::owns(std::make_unique<int>(6).get()));
}

}  // namespace
