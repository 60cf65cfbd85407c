#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Value.h"
#include "core/ValuePrinter.h"

namespace {

using core::Map;
using core::Value;

std::vector<std::string> keysOf(const Map& m) {
  std::vector<std::string> out;
  for (const Map::Entry& e : m) out.push_back(e.key);
  return out;
}

// Every key must be found at its position with its value; checked after each change so that a
// stale hash index (maps above a few entries are indexed) shows up.
void expectConsistent(const Map& m) {
  for (size_t i = 0; i < m.size(); ++i) {
    const Map::Entry& e = m.entryAt(i);
    const Value* found = m.find(e.key);
    ASSERT_NE(found, nullptr) << e.key;
    EXPECT_EQ(found, &e.value) << e.key;
  }
}

TEST(Map, KeepsInsertionOrderAndPositionOnOverwrite) {
  Map m;
  m.set("b", 1);
  m.set("a", 2);
  m.set("c", 3);
  m.set("a", 20);  // keeps its place
  EXPECT_EQ(keysOf(m), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(m.get("a"), Value(20));
  EXPECT_EQ(m.keys(), keysOf(m));

  Map dup{{"x", 1}, {"y", 2}, {"x", 3}};  // a repeated key: first place, last value
  EXPECT_EQ(keysOf(dup), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(dup.get("x"), Value(3));
}

TEST(Map, LookupOfMissingKeys) {
  Map m{{"a", 1}};
  EXPECT_FALSE(m.contains("b"));
  EXPECT_EQ(m.find("b"), nullptr);
  EXPECT_TRUE(m.get("b").isNull());
  EXPECT_TRUE(m.contains("a"));
  EXPECT_FALSE(m.contains(""));
  m.set("", 5);  // the empty key is an ordinary key
  EXPECT_EQ(m.get(""), Value(5));

  Value& inserted = m["new"];
  EXPECT_TRUE(inserted.isNull());
  EXPECT_EQ(keysOf(m).back(), "new");
  m["a"] = 9;
  EXPECT_EQ(m.get("a"), Value(9));
  EXPECT_EQ(m.size(), 3u);
}

TEST(Map, RemoveAcrossTheIndexThreshold) {
  Map m;
  std::vector<std::string> expected;
  for (int i = 0; i < 20; ++i) {
    const std::string key = "k" + std::to_string(i);
    m.set(key, i);
    expected.push_back(key);
    expectConsistent(m);
  }
  // Remove from the front, the middle and the back, down to a small map and to empty.
  for (const char* key : {"k0", "k10", "k19", "k5", "k6", "k7", "k8", "k9", "k11", "k12", "k13",
                          "k1", "k2"}) {
    EXPECT_TRUE(m.remove(key)) << key;
    std::erase(expected, key);
    EXPECT_EQ(keysOf(m), expected);
    EXPECT_FALSE(m.contains(key));
    expectConsistent(m);
  }
  EXPECT_FALSE(m.remove("k0"));
  // A removed key comes back at the end.
  m.set("k0", 100);
  expected.push_back("k0");
  EXPECT_EQ(keysOf(m), expected);
  expectConsistent(m);
  // Grow past the threshold again after shrinking below it.
  for (int i = 30; i < 40; ++i) m.set("k" + std::to_string(i), i);
  expectConsistent(m);
  EXPECT_EQ(m.get("k35"), Value(35));
  EXPECT_EQ(m.get("k17"), Value(17));

  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_FALSE(m.contains("k17"));
  m.set("z", 1);
  EXPECT_EQ(keysOf(m), (std::vector<std::string>{"z"}));
}

TEST(Map, RemoveWithAKeyViewingTheEntry) {
  // The key passed may live inside the map itself.
  for (int size : {4, 16}) {
    Map m;
    for (int i = 0; i < size; ++i) m.set("key" + std::to_string(i), i);
    EXPECT_TRUE(m.remove(m.entryAt(1).key));
    EXPECT_FALSE(m.contains("key1"));
    EXPECT_EQ(m.size(), static_cast<size_t>(size - 1));
    expectConsistent(m);
  }
}

TEST(Map, ValueAtChangesInPlace) {
  Map m{{"a", 1}, {"b", 2}};
  m.valueAt(1) = "two";
  EXPECT_EQ(m.get("b"), Value("two"));
  EXPECT_THROW(m.entryAt(2), std::out_of_range);
}

}  // namespace
