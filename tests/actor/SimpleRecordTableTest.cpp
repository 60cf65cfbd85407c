// The simple-physics record table against a plain ordered map doing the same work: records filed,
// replaced, filed again under a new key and taken at random over tables small enough to be walked and large enough to be
// indexed (the terrain actor's). After every few operations the two agree on size, order, lookups
// and the first record of every pair of masks, also when the look-up knows one of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "virelon/models/actor/SimpleRecordTable.h"
#include "virelon/models/collision/Mask.h"

namespace {

using virelon::models::Collision;
using virelon::models::CollisionPtr;
using virelon::models::SimpleRecordTable;
using virelon::models::collision::Mask;

// The first key, in key order, of a record between a and b (in either order), as the table's
// walk defines it.
int32_t referenceFirstKey(const std::map<int32_t, CollisionPtr>& ref, const Mask* a, const Mask* b) {
  for (const auto& [key, r] : ref) {
    if ((r->maskA.get() == a && r->maskB.get() == b) || (r->maskA.get() == b && r->maskB.get() == a)) return key;
  }
  return -1;
}

void expectSame(const SimpleRecordTable& table, const std::map<int32_t, CollisionPtr>& ref,
                const std::vector<std::shared_ptr<Mask>>& masks) {
  ASSERT_EQ(table.size(), ref.size());
  ASSERT_EQ(table.empty(), ref.empty());
  auto it = ref.begin();
  for (const auto& [key, record] : table) {
    ASSERT_NE(it, ref.end());
    EXPECT_EQ(key, it->first);
    EXPECT_EQ(record, it->second);
    ++it;
  }
  EXPECT_EQ(it, ref.end());
  for (size_t i = 0; i < masks.size(); ++i) {
    for (size_t j = 0; j < masks.size(); ++j) {
      ASSERT_EQ(table.firstKeyOf(masks[i].get(), masks[j].get()), referenceFirstKey(ref, masks[i].get(), masks[j].get()))
          << "pair " << i << ", " << j;
    }
  }
  // A look-up that knows one record of the table (as a move knows its record's mirror) agrees
  // too, whether that record is its pair's only one or not, and whether the pair is its own.
  // In a table large enough to be indexed, a record alone in its pair is known to be.
  std::map<std::pair<const Mask*, const Mask*>, int> perPair;
  for (const auto& [key, r] : ref) ++perPair[std::minmax(r->maskA.get(), r->maskB.get())];
  for (const auto& [key, r] : ref) {
    const Mask* a = r->maskA.get();
    const Mask* b = r->maskB.get();
    const SimpleRecordTable::Entry* own = table.firstOf(b, a, *r);
    ASSERT_EQ(own != nullptr ? own->key : -1, referenceFirstKey(ref, a, b)) << "key " << key;
    const SimpleRecordTable::Entry* other = table.firstOf(masks[0].get(), b, *r);
    ASSERT_EQ(other != nullptr ? other->key : -1, referenceFirstKey(ref, masks[0].get(), b)) << "key " << key;
    if (table.size() > 24) {
      EXPECT_EQ(r->pairAloneIn == &table, perPair[std::minmax(a, b)] == 1) << "key " << key;
    } else {
      EXPECT_TRUE(r->pairAloneIn == nullptr || perPair[std::minmax(a, b)] == 1) << "key " << key;
    }
  }
}

TEST(SimpleRecordTable, AgreesWithAnOrderedMapWhetherWalkedOrIndexed) {
  // Up to 8 records (walked), then up to 120 (indexed), then back down to a few (the index goes).
  for (const size_t target : {8u, 120u, 3u}) {
    std::mt19937 random{uint32_t(target)};
    std::vector<std::shared_ptr<Mask>> masks;
    for (int i = 0; i < 12; ++i) masks.push_back(std::make_shared<Mask>());
    SimpleRecordTable table;
    std::map<int32_t, CollisionPtr> ref;
    int32_t nextKey = 0;
    const auto makeRecord = [&] {
      auto r = std::make_shared<Collision>();
      r->maskA = masks[random() % masks.size()];
      r->maskB = masks[random() % masks.size()];
      return r;
    };
    for (int round = 0; round < 3000; ++round) {
      const size_t goal = round < 2000 ? target : 2;
      const unsigned op = random() % 9;
      if (op < 5 && ref.size() < goal + 2) {  // a new record under a new key
        auto r = makeRecord();
        table.put(nextKey, r);
        ref[nextKey] = r;
        ++nextKey;
      } else if (op < 7 && !ref.empty()) {  // a record replaced under its key
        auto at = ref.begin();
        std::advance(at, random() % ref.size());
        auto r = makeRecord();
        table.put(at->first, r);
        at->second = r;
      } else if (op == 7 && !ref.empty()) {  // a record filed again under the next key
        auto at = ref.begin();
        std::advance(at, random() % ref.size());
        // The last record (its key changes in place) as often as any other.
        if (random() % 3 == 0) at = std::prev(ref.end());
        const CollisionPtr r = at->second;
        // Now and then its masks changed while it was filed.
        if (random() % 4 == 0) r->maskB = masks[random() % masks.size()];
        table.refile(r, nextKey);
        ref.erase(at);
        ref[nextKey] = r;
        ++nextKey;
      } else if (!ref.empty()) {  // a record taken out
        auto at = ref.begin();
        std::advance(at, random() % ref.size());
        EXPECT_EQ(table.take(at->first), at->second);
        ref.erase(at);
      }
      if (round % 97 == 0 || round == 2999) expectSame(table, ref, masks);
      if (::testing::Test::HasFatalFailure()) return;
    }
    // Keys that were never filed or are gone give nothing.
    EXPECT_EQ(table.find(nextKey), nullptr);
    EXPECT_EQ(table.take(nextKey + 5), nullptr);
  }
}

TEST(SimpleRecordTable, AKeyBelowTheLastIsFiledInOrder) {
  const auto a = std::make_shared<Mask>(), b = std::make_shared<Mask>();
  SimpleRecordTable table;
  std::vector<CollisionPtr> records;
  for (int i = 0; i < 3; ++i) {
    records.push_back(std::make_shared<Collision>());
    records.back()->maskA = a;
    records.back()->maskB = b;
  }
  table.put(10, records[0]);
  table.put(2, records[1]);  // below every key: filed in its place
  table.put(6, records[2]);
  std::vector<int32_t> keys;
  for (const auto& [key, record] : table) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int32_t>{2, 6, 10}));
  EXPECT_EQ(table.firstKeyOf(b.get(), a.get()), 2);
  ASSERT_NE(table.find(6), nullptr);
  EXPECT_EQ(*table.find(6), records[2]);
}

TEST(SimpleRecordTable, AWalkByPositionTakingEveryRecordLeavesNoHoles) {
  // A move's start takes its stale records by position, reading slots() afresh: taking the last
  // one ends the walk with an empty table whose holes went too, which files on as before.
  const auto a = std::make_shared<Mask>(), b = std::make_shared<Mask>();
  SimpleRecordTable table;
  for (int32_t key = 0; key < 5; ++key) {
    auto r = std::make_shared<Collision>();
    r->maskA = a;
    r->maskB = b;
    table.put(key, r);
  }
  table.take(1);  // a hole ahead of the walk
  size_t taken = 0;
  for (size_t i = 0; i < table.slots(); ++i) {
    if (table.slot(i).record) taken += table.takeSlot(i) != nullptr;
  }
  EXPECT_EQ(taken, 4u);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.slots(), 0u);
  auto later = std::make_shared<Collision>();
  table.put(7, later);
  EXPECT_EQ(later->tableSlot, 0);
  ASSERT_NE(table.find(7), nullptr);
  EXPECT_EQ(table.find(3), nullptr);
}

TEST(SimpleRecordTable, ARecordIsFoundByItsPlaceAndLeavesTheIndexWhateverItsMasks) {
  const auto a = std::make_shared<Mask>(), b = std::make_shared<Mask>(), c = std::make_shared<Mask>();
  SimpleRecordTable table;
  std::vector<CollisionPtr> records;
  for (int32_t key = 0; key < 40; ++key) {  // above the size where the pair index is built
    records.push_back(std::make_shared<Collision>());
    records.back()->maskA = key % 2 ? a : b;
    records.back()->maskB = key % 2 ? b : a;
    table.put(key, records.back());
  }
  for (const CollisionPtr& r : records) EXPECT_TRUE(table.holds(*r));
  // Taken by the record itself: once, then it is nowhere.
  EXPECT_EQ(table.takeRecord(*records[5]), records[5]);
  EXPECT_FALSE(table.holds(*records[5]));
  EXPECT_EQ(table.takeRecord(*records[5]), nullptr);
  EXPECT_EQ(table.find(5), nullptr);
  // The first two records change their masks while filed, then go and are freed: the index
  // lets go of them although they no longer name the pair they were filed under.
  records[0]->maskA = c;
  records[1]->maskB = c;
  EXPECT_EQ(table.firstKeyOf(a.get(), b.get()), 2);
  EXPECT_EQ(table.take(0), records[0]);
  EXPECT_EQ(table.takeRecord(*records[1]), records[1]);
  records[0] = records[1] = nullptr;
  EXPECT_EQ(table.firstKeyOf(a.get(), b.get()), 2);
  EXPECT_EQ(table.firstKeyOf(c.get(), b.get()), -1);
  // Enough records go that appends squeeze the holes out: the rest are still found in place.
  for (int32_t key = 2; key < 30; ++key) {
    if (key != 5) {
      EXPECT_EQ(table.take(key), records[size_t(key)]);
    }
  }
  for (int32_t key = 40; key < 60; ++key) {
    records.push_back(std::make_shared<Collision>());
    records.back()->maskA = a;
    records.back()->maskB = b;
    table.put(key, records.back());
  }
  EXPECT_EQ(table.size(), 30u);
  EXPECT_EQ(table.slots(), 30u);  // squeezed: no hole is left
  for (size_t i = 30; i < records.size(); ++i) {
    ASSERT_TRUE(table.holds(*records[i])) << i;
    EXPECT_EQ(table.slot(size_t(records[i]->tableSlot)).record, records[i]);
  }
  EXPECT_EQ(table.firstKeyOf(b.get(), a.get()), 30);
  EXPECT_EQ(table.takeRecord(*records[45]), records[45]);
  EXPECT_EQ(table.find(45), nullptr);
  EXPECT_EQ(table.size(), 29u);
}

TEST(SimpleRecordTable, RecordsKnowTheirTableUntilTheyLeaveItAndPairsComeAndGo) {
  // Many pairs of one or two records each, most of them emptied and dropped again (the terrain's
  // table, where each resting actor is a pair of its own).
  std::vector<std::shared_ptr<Mask>> masks;
  for (int i = 0; i < 40; ++i) masks.push_back(std::make_shared<Mask>());
  std::map<int32_t, CollisionPtr> ref;
  std::vector<CollisionPtr> held;
  {
    SimpleRecordTable outer;
    {
      SimpleRecordTable table;
      int32_t key = 0;
      for (int round = 0; round < 6; ++round) {
        for (size_t i = 0; i < 300; ++i) {
          auto r = std::make_shared<Collision>();
          r->maskA = masks[(i + size_t(round)) % masks.size()];
          r->maskB = masks[(i * 7 + 3) % masks.size()];
          table.put(key, r);
          EXPECT_EQ(r->table, &table);
          ref[key++] = r;
        }
        // All but the records of this round's last 20 keys go.
        for (auto it = ref.begin(); it != ref.end();) {
          if (it->first >= key - 20) break;
          const CollisionPtr r = it->second;
          EXPECT_EQ(table.take(it->first), r);
          EXPECT_EQ(r->table, nullptr);
          it = ref.erase(it);
        }
        expectSame(table, ref, masks);
        if (::testing::Test::HasFatalFailure()) return;
      }
      table.swap(outer);
      for (const auto& [k, r] : ref) EXPECT_EQ(r->table, &outer);
      EXPECT_TRUE(table.empty());
    }
    expectSame(outer, ref, masks);
    for (const auto& [k, r] : ref) held.push_back(r);
  }
  // The table went while the records live on: they are in no table.
  for (const CollisionPtr& r : held) {
    EXPECT_EQ(r->table, nullptr);
    EXPECT_EQ(r->tableSlot, -1);
  }
}

}  // namespace
