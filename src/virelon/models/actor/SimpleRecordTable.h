#pragma once
// The simple-physics collision records of one actor, by key, walked in key order.
//
// Keys come from the actor's growing record count, so a new record almost always takes a key
// above every key in the table: the table is a vector sorted by key, a new record is appended,
// and a removed one leaves a hole that a later append squeezes out once holes outnumber the
// records. Finding the first record of a pair of masks walks the few records of a moving actor
// directly; a table grown large (the terrain actor holds a mirror record for every actor resting
// on tiles) keeps an index from each pair of masks to its keys instead. Nothing is allocated
// once the vectors and the index have reached the table's usual size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "virelon/models/actor/Collision.h"

namespace virelon::models {

class SimpleRecordTable {
 public:
  struct Entry {
    int32_t key = 0;
    CollisionPtr record;  // null: a hole left by a removed record
  };

  // Walks the records in key order, holes left out.
  class const_iterator {
   public:
    const_iterator(const Entry* at, const Entry* end) : at_(at), end_(end) { skip(); }
    const Entry& operator*() const { return *at_; }
    const Entry* operator->() const { return at_; }
    const_iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }
    bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

   private:
    void skip() {
      while (at_ != end_ && !at_->record) ++at_;
    }
    const Entry* at_;
    const Entry* end_;
  };

  const_iterator begin() const { return {entries_.data(), entries_.data() + entries_.size()}; }
  const_iterator end() const {
    const Entry* e = entries_.data() + entries_.size();
    return {e, e};
  }
  size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

  // The record under key, or null.
  const CollisionPtr* find(int32_t key) const {
    const size_t i = slotOf(key);
    return i < entries_.size() && entries_[i].key == key && entries_[i].record ? &entries_[i].record : nullptr;
  }

  // Files record under key, in place of any record there.
  void put(int32_t key, CollisionPtr record) {
    if (!record) {
      take(key);
      return;
    }
    if (entries_.empty() || key > entries_.back().key) {
      if (holes_ > live_ + kSlack) compact();
      entries_.push_back({key, std::move(record)});
      ++live_;
      if (indexed_) indexAdd(entries_.back());
      if (!indexed_ && live_ > kIndexFrom) buildIndex();
      return;
    }
    const size_t i = slotOf(key);
    if (i < entries_.size() && entries_[i].key == key) {
      Entry& e = entries_[i];
      if (e.record) {
        if (indexed_) indexRemove(e);
      } else {
        ++live_;
        --holes_;
      }
      e.record = std::move(record);
      if (indexed_) indexAdd(e);
    } else {
      entries_.insert(entries_.begin() + std::ptrdiff_t(i), Entry{key, std::move(record)});
      ++live_;
      if (indexed_) indexAdd(entries_[i]);
    }
    if (!indexed_ && live_ > kIndexFrom) buildIndex();
  }

  // Takes the record under key out of the table (null when there was none). Never moves other
  // entries, so a walk by position over the table survives it.
  CollisionPtr take(int32_t key) {
    const size_t i = slotOf(key);
    if (i >= entries_.size() || entries_[i].key != key || !entries_[i].record) return nullptr;
    Entry& e = entries_[i];
    if (indexed_) indexRemove(e);
    CollisionPtr record = std::move(e.record);
    e.record = nullptr;
    --live_;
    ++holes_;
    return record;
  }

  // The key of the first record (in key order) between these two masks, in either order; -1 when
  // there is none.
  int32_t firstKeyOf(const collision::Mask* a, const collision::Mask* b) const {
    if (indexed_) {
      const auto it = index_.find(pairOf(a, b));
      if (it == index_.end()) return -1;
      // A record whose masks changed while filed leaves its key under the old pair: checked.
      for (const int32_t key : it->second) {
        const CollisionPtr* r = find(key);
        if (r == nullptr) continue;
        const collision::Mask* ea = (*r)->maskA.get();
        const collision::Mask* eb = (*r)->maskB.get();
        if ((ea == a && eb == b) || (ea == b && eb == a)) return key;
      }
      return -1;
    }
    for (const Entry& e : entries_) {
      if (!e.record) continue;
      const collision::Mask* ea = e.record->maskA.get();
      const collision::Mask* eb = e.record->maskB.get();
      if ((ea == a && eb == b) || (ea == b && eb == a)) return e.key;
    }
    return -1;
  }

  void clear() {
    entries_.clear();
    index_.clear();
    live_ = holes_ = 0;
    indexed_ = false;
  }
  void swap(SimpleRecordTable& o) noexcept {
    entries_.swap(o.entries_);
    index_.swap(o.index_);
    std::swap(live_, o.live_);
    std::swap(holes_, o.holes_);
    std::swap(indexed_, o.indexed_);
  }

  // Positional access for walks that remove as they go (take keeps positions).
  size_t slots() const { return entries_.size(); }
  const Entry& slot(size_t i) const { return entries_[i]; }

 private:
  // Holes tolerated beyond the live records before an append squeezes them out.
  static constexpr size_t kSlack = 8;
  // Above this many records the pair index is built; at or below kUnindexAt it is dropped again.
  static constexpr size_t kIndexFrom = 24, kUnindexAt = 6;

  using MaskPair = std::pair<const collision::Mask*, const collision::Mask*>;
  struct PairHash {
    size_t operator()(const MaskPair& p) const {
      const size_t h = std::hash<const void*>()(p.first);
      return h ^ (std::hash<const void*>()(p.second) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
  };
  static MaskPair pairOf(const collision::Mask* a, const collision::Mask* b) {
    return std::less<const collision::Mask*>()(a, b) ? MaskPair{a, b} : MaskPair{b, a};
  }

  size_t slotOf(int32_t key) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, int32_t k) { return e.key < k; });
    return size_t(it - entries_.begin());
  }

  void indexAdd(const Entry& e) {
    std::vector<int32_t>& keys = index_[pairOf(e.record->maskA.get(), e.record->maskB.get())];
    keys.insert(std::lower_bound(keys.begin(), keys.end(), e.key), e.key);
  }
  void indexRemove(const Entry& e) {
    const auto it = index_.find(pairOf(e.record->maskA.get(), e.record->maskB.get()));
    if (it == index_.end()) return;
    std::vector<int32_t>& keys = it->second;
    const auto k = std::lower_bound(keys.begin(), keys.end(), e.key);
    // A pair left without records keeps its (empty) list: pairs that meet again every step
    // then cost no allocation. Empty lists go when the table is squeezed.
    if (k != keys.end() && *k == e.key) keys.erase(k);
  }
  void buildIndex() {
    index_.clear();
    indexed_ = true;
    for (const Entry& e : entries_) {
      if (e.record) indexAdd(e);
    }
  }

  void compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.record; }),
                   entries_.end());
    holes_ = 0;
    if (!indexed_) return;
    if (live_ <= kUnindexAt) {
      index_.clear();
      indexed_ = false;
      return;
    }
    if (index_.size() > 2 * live_ + kSlack) {
      for (auto it = index_.begin(); it != index_.end();) it = it->second.empty() ? index_.erase(it) : std::next(it);
    }
  }

  std::vector<Entry> entries_;
  std::unordered_map<MaskPair, std::vector<int32_t>, PairHash> index_;
  size_t live_ = 0, holes_ = 0;
  bool indexed_ = false;
};

}  // namespace virelon::models
