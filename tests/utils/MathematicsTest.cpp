/*
 * Checks the numeric helpers, a round that yields a 32-bit integer and two clamps, and a map that
 * builds a missing entry from a function when it is first asked for. The map tests count builder
 * calls or use distinguishable values to tell a stored entry from a rebuilt one. They also pin
 * down insertion order, removal and what remains after a builder throws.
 */
#include "virelon/utils/Mathematics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/Value.h"
#include "virelon/utils/LazyMap.h"

namespace {

using virelon::utils::LazyMap;
using virelon::utils::Mathematics;

TEST(Mathematics, RoundGoesHalfAwayFromZero) {
  // The method adds half away from zero and truncates: 2.4999 + 0.5 = 2.9999 gives 2, and -1.5 -
  // 0.5 gives -2. NaN becomes 0, and large values wrap instead of saturating.
  const struct {
    double in;
    int32_t out;
  } cases[] = {{0.5, 1},
               {-0.5, -1},
               {1.5, 2},
               {-1.5, -2},
               {2.4999, 2},
               {0.49999999999999994, 1},  // + 0.5 rounds to exactly 1.0
               {-0.0, 0},
               {std::nan(""), 0},
               {4294967296.0 + 7.2, 7}};  // the low 32 bits of the truncation
  for (const auto& c : cases) EXPECT_EQ(Mathematics::round(c.in), c.out) << c.in;
}

TEST(Mathematics, ClampsKeepTheirOrderOfTests) {
  EXPECT_EQ(Mathematics::clamp(5, 0, 10), 5);
  EXPECT_EQ(Mathematics::clamp(-3, 0, 10), 0);
  EXPECT_EQ(Mathematics::clamp(12, 0, 10), 10);
  // min above max: below min gives min, anything else max.
  EXPECT_EQ(Mathematics::clamp(3, 10, 0), 10);
  EXPECT_EQ(Mathematics::clamp(20, 10, 0), 0);
  EXPECT_EQ(Mathematics::clamp(5, 10, 0), 10);

  EXPECT_EQ(Mathematics::fclamp(0.5, 0, 1), 0.5);
  EXPECT_EQ(Mathematics::fclamp(-1, 0, 1), 0);
  EXPECT_EQ(Mathematics::fclamp(2, 0, 1), 1);
  // Both comparisons with NaN are false, so the value falls through unchanged.
  EXPECT_TRUE(std::isnan(Mathematics::fclamp(std::nan(""), 0, 1)));
}

TEST(LazyMap, BuildsOnceAndKeeps) {
  int calls = 0;
  // The builder returns a new list on each call, and lists compare by identity, so a second build
  // would show up in the equality below as well as in the counter.
  LazyMap<int32_t, core::Value> map([&](const int32_t& key) {
    ++calls;
    return core::Value::list({core::Value(key)});
  });
  EXPECT_FALSE(map.exists(7));
  const core::Value first = map.get(7);
  const core::Value second = map.get(7);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(first, second);  // the same list, by identity
  EXPECT_TRUE(map.exists(7));
  EXPECT_TRUE(map.remove(7));
  EXPECT_FALSE(map.remove(7));
  map.get(7);
  EXPECT_EQ(calls, 2);
}

TEST(LazyMap, NoneIsBuiltAgainOnEveryGet) {
  int calls = 0;
  LazyMap<std::string, core::Value> map([&](const std::string&) {
    ++calls;
    return core::Value();
  });
  map.get("a");
  map.get("a");
  // A stored none looks like a missing value to get, although exists reports the key. Putting none
  // in with set therefore does not stop the builder either.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(map.exists("a"));  // stored, with none
  map.set("b", core::Value());
  map.get("b");
  EXPECT_EQ(calls, 3);
}

TEST(LazyMap, KeysInInsertionOrderAndErrorsStoreNothing) {
  LazyMap<int32_t, std::shared_ptr<int>> map([](const int32_t& key) -> std::shared_ptr<int> {
    if (key < 0) throw std::runtime_error("no such record");
    return std::make_shared<int>(key);
  });
  map.get(3);
  map.get(1);
  // The builder would make 2 for this key, so reading 20 later proves that the stored entry was
  // found after the removal shifted its position.
  map.set(2, std::make_shared<int>(20));
  map.remove(1);
  map.get(5);
  EXPECT_EQ(map.keys(), (std::vector<int32_t>{3, 2, 5}));
  EXPECT_EQ(*map.values()[1], 20);
  // The keys after the removed one still find their own entries.
  EXPECT_EQ(*map.get(2), 20);
  EXPECT_EQ(*map.get(5), 5);
  EXPECT_EQ(*map.get(3), 3);
  // The exception reaches the caller and the key stays absent, so a later get can try again.
  EXPECT_THROW(map.get(-1), std::runtime_error);
  EXPECT_FALSE(map.exists(-1));

  // A map without a builder can be constructed, but asking it for a missing key raises an error.
  LazyMap<int32_t, core::Value> bare;
  EXPECT_THROW(bare.get(1), core::TypeError);
}

}  // namespace
