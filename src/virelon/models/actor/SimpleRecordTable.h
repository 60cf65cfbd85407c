#pragma once
// The simple-physics collision records of one actor, by key, walked in key order.
//
// Keys come from the actor's growing record count, so a new record almost always takes a key
// above every key in the table: the table is a vector sorted by key, a new record is appended,
// and a removed one leaves a hole that a later append squeezes out once holes outnumber the
// records twice over. Each record carries its key and its place in the table, so a known record is found or
// taken out without a search. Finding the first record of a pair of masks walks the few records
// of a moving actor directly; a table grown large (the terrain actor holds a mirror record for
// every actor resting on tiles) keeps an index from each pair of masks to its records instead.
// A record that is the only one of its pair there knows it (see firstOf with a known record):
// the pair of a resting actor and the terrain has one mirror record, which the actor's next
// move then finds without the index.
// Nothing is allocated once the vectors and the index have reached the table's usual size.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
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

  // How many of the table's first bytes a small table's walk and its changes read (up to and
  // with indexed_); what follows is read only by a table large enough to keep an index.
  static constexpr size_t kStepBytes = sizeof(std::vector<Entry>) + 2 * sizeof(size_t) + sizeof(bool);

  SimpleRecordTable() = default;
  // Not copied nor moved (the index memo points into the table's own map, the records point at
  // their table); swap exchanges two.
  SimpleRecordTable(const SimpleRecordTable&) = delete;
  SimpleRecordTable& operator=(const SimpleRecordTable&) = delete;
  ~SimpleRecordTable() { letGoAll(); }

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

  // The entry of this very record when it is filed here under its tableKey, else null. Each
  // record knows its place, so this costs no search.
  const Entry* entryOfFiled(const Collision& record) const {
    const size_t i = size_t(record.tableSlot);
    const bool filed = record.tableSlot >= 0 && i < entries_.size() && entries_[i].record.get() == &record &&
                       entries_[i].key == record.tableKey;
    return filed ? &entries_[i] : nullptr;
  }
  // Whether this very record is filed here under its tableKey.
  bool holds(const Collision& record) const { return entryOfFiled(record) != nullptr; }

  // Files record under key, in place of any record there; the record learns its key and place.
  void put(int32_t key, CollisionPtr record) {
    if (!record) {
      take(key);
      return;
    }
    record->tableKey = key;
    record->table = this;
    if (record->pairAloneIn != this) record->pairAloneIn = nullptr;
    if (entries_.empty() || key > entries_.back().key) {
      if (crowded()) compact();
      record->tableSlot = int32_t(entries_.size());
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
        if (e.record != record) letGo(*e.record);
      } else {
        ++live_;
        --holes_;
      }
      record->tableSlot = int32_t(i);
      e.record = std::move(record);
      if (indexed_) indexAdd(e);
    } else {
      entries_.insert(entries_.begin() + std::ptrdiff_t(i), Entry{key, std::move(record)});
      ++live_;
      renumberFrom(i);
      if (indexed_) indexAdd(entries_[i]);
    }
    if (!indexed_ && live_ > kIndexFrom) buildIndex();
  }

  // Takes the record under key out of the table (null when there was none). Never moves other
  // entries, so a walk by position over the table survives it (one that reads slots() afresh
  // for each step: taking the last record empties the table).
  CollisionPtr take(int32_t key) {
    const size_t i = slotOf(key);
    if (i >= entries_.size() || entries_[i].key != key || !entries_[i].record) return nullptr;
    return takeSlot(i);
  }
  // Takes this very record out when holds(record); null otherwise.
  CollisionPtr takeRecord(const Collision& record) {
    return holds(record) ? takeSlot(size_t(record.tableSlot)) : nullptr;
  }
  // Takes the record at position i (see slots()) out; null for a hole.
  CollisionPtr takeSlot(size_t i) {
    Entry& e = entries_[i];
    if (!e.record) return nullptr;
    if (indexed_) indexRemove(e);
    CollisionPtr record = std::move(e.record);
    e.record = nullptr;
    letGo(*record);
    --live_;
    ++holes_;
    // The last record gone, the holes go too (the entries hold nothing to move): walks over the
    // table of an actor that stopped meeting anything then find it empty at once.
    if (live_ == 0 && !indexed_) {
      entries_.clear();
      holes_ = 0;
    }
    return record;
  }

  // Files this very record again under key, as takeRecord and then put(key) would.
  // A key above every key of the table (the next key of its owner, as a renewed record takes)
  // moves nothing when the record is the table's last entry (the key changes in place), and
  // leaves the pair index alone when the record is its pair's last one there. Anything else
  // takes the record out and puts it back.
  void refile(const CollisionPtr& handle, int32_t key) {
    if (holds(*handle)) {
      refileFiled(handle, key);
    } else {
      takeAndPut(handle, key);
    }
  }
  // The same for a record known to be filed here (holds(record) is true, as entryOfFiled told
  // and nothing changed the table since).
  void refileFiled(const CollisionPtr& handle, int32_t key) {
    Collision& record = *handle;
    // Most often (a resting actor's own record) the table's last entry, and outside the index:
    // only the key changes.
    if (!indexed_ && size_t(record.tableSlot) + 1 == entries_.size() && key > entries_.back().key) {
      entries_.back().key = key;
      record.tableKey = key;
      return;
    }
    refileElsewhere(handle, key);
  }

  // The entry of the first record (in key order) between these two masks, in either order, or
  // null when there is none.
  const Entry* firstOf(const collision::Mask* a, const collision::Mask* b) const {
    if (indexed_) {
      const std::vector<Collision*>* list = listOf(pairOf(a, b));
      if (list == nullptr) return nullptr;
      // Every record listed is filed here; one whose masks changed since is passed over.
      for (const Collision* r : *list) {
        const collision::Mask* ea = r->maskA.get();
        const collision::Mask* eb = r->maskB.get();
        if ((ea == a && eb == b) || (ea == b && eb == a)) {
          if (const Entry* e = entryOf(*r)) return e;
        }
      }
      return nullptr;
    }
    for (const Entry& e : entries_) {
      if (!e.record) continue;
      const collision::Mask* ea = e.record->maskA.get();
      const collision::Mask* eb = e.record->maskB.get();
      if ((ea == a && eb == b) || (ea == b && eb == a)) return &e;
    }
    return nullptr;
  }
  // The same, given a record that may be the pair's only one here (a mirror, whose pair is being
  // looked for again): when it is, filed here under the masks it still has, it is the answer
  // without a look-up.
  const Entry* firstOf(const collision::Mask* a, const collision::Mask* b, const Collision& known) const {
    const Entry* e = entryOfFiled(known);
    return e != nullptr ? firstOf(a, b, *e) : firstOf(a, b);
  }
  // The same, given the entry of such a record (as entryOfFiled gives it).
  const Entry* firstOf(const collision::Mask* a, const collision::Mask* b, const Entry& known) const {
    const Collision& r = *known.record;
    if (alonePaired(r) && r.tableIndexedAs == pairOf(a, b)) return &known;
    return firstOf(a, b);
  }
  // The key of that first record; -1 when there is none.
  int32_t firstKeyOf(const collision::Mask* a, const collision::Mask* b) const {
    const Entry* e = firstOf(a, b);
    return e != nullptr ? e->key : -1;
  }

  void clear() {
    letGoAll();
    entries_.clear();
    clearIndex();
    live_ = holes_ = 0;
    indexed_ = false;
  }
  void swap(SimpleRecordTable& o) noexcept {
    entries_.swap(o.entries_);
    index_.swap(o.index_);
    std::swap(lastPair_, o.lastPair_);
    std::swap(lastList_, o.lastList_);
    std::swap(live_, o.live_);
    std::swap(holes_, o.holes_);
    std::swap(indexed_, o.indexed_);
    for (Entry& e : entries_) {
      if (e.record && e.record->table == &o) e.record->table = this;
      if (e.record && e.record->pairAloneIn == &o) e.record->pairAloneIn = this;
    }
    for (Entry& e : o.entries_) {
      if (e.record && e.record->table == this) e.record->table = &o;
      if (e.record && e.record->pairAloneIn == this) e.record->pairAloneIn = &o;
    }
  }

  // Positional access for walks that remove as they go (take keeps positions).
  size_t slots() const { return entries_.size(); }
  const Entry& slot(size_t i) const { return entries_[i]; }

 private:
  using MaskPair = Collision::MaskPair;
  // Holes tolerated beyond twice the live records before an append squeezes them out. The
  // terrain's table, whose mirror records are refiled as their actors move, leaves about a hole
  // a record each step: twice the records is a squeeze every other step instead of every step,
  // for at most three entries a record.
  static constexpr size_t kSlack = 8;
  bool crowded() const { return holes_ > 2 * live_ + kSlack; }
  // Above this many records the pair index is built; at or below kUnindexAt it is dropped again.
  static constexpr size_t kIndexFrom = 24, kUnindexAt = 6;

  // The pair index: an open-addressed table (linear probing, at most half full) from a pair of
  // masks to the list of its records, so a look-up in a table of a thousand records costs one
  // probe into one array instead of a walk of buckets and nodes.
  class PairIndex {
   public:
    using List = std::vector<Collision*>;
    size_t size() const { return used_; }
    List* find(const MaskPair& p) {
      if (slots_.empty()) return nullptr;
      for (size_t i = home(p);; i = (i + 1) & mask()) {
        Slot& s = slots_[i];
        if (!s.used) return nullptr;
        if (s.key == p) return &s.list;
      }
    }
    // The pair's list, made empty when the pair is new; lists may move when the table grows.
    List& get(const MaskPair& p) {
      if (2 * (used_ + 1) > slots_.size()) grow();
      for (size_t i = home(p);; i = (i + 1) & mask()) {
        Slot& s = slots_[i];
        if (!s.used) {
          s.used = true;
          s.key = p;
          ++used_;
          return s.list;
        }
        if (s.key == p) return s.list;
      }
    }
    void clear() {
      slots_.clear();
      used_ = 0;
    }
    void swap(PairIndex& o) noexcept {
      slots_.swap(o.slots_);
      std::swap(used_, o.used_);
    }
    // Drops the pairs left without records (their lists move).
    void dropEmpty() {
      std::vector<Slot> old;
      old.swap(slots_);
      used_ = 0;
      size_t n = 0;
      for (const Slot& s : old) n += s.used && !s.list.empty() ? 1 : 0;
      if (n == 0) return;
      resize(n);
      for (Slot& s : old) {
        if (s.used && !s.list.empty()) place(std::move(s));
      }
    }

   private:
    struct Slot {
      MaskPair key{nullptr, nullptr};
      bool used = false;
      List list;
    };
    size_t mask() const { return slots_.size() - 1; }
    size_t home(const MaskPair& p) const {
      const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(p.first)) * 0x9E3779B97F4A7C15ull ^
                         uint64_t(reinterpret_cast<uintptr_t>(p.second)) * 0xC2B2AE3D27D4EB4Full;
      return size_t(h ^ (h >> 29)) & mask();
    }
    // Room for n pairs at most half full.
    void resize(size_t n) {
      size_t cap = 16;
      while (cap < 2 * n + 2) cap *= 2;
      slots_.assign(cap, Slot{});
    }
    void place(Slot&& from) {
      size_t i = home(from.key);
      while (slots_[i].used) i = (i + 1) & mask();
      slots_[i] = std::move(from);
      ++used_;
    }
    void grow() {
      std::vector<Slot> old;
      old.swap(slots_);
      const size_t n = used_;
      used_ = 0;
      resize(n + 1);
      for (Slot& s : old) {
        if (s.used) place(std::move(s));
      }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
  };
  static MaskPair pairOf(const collision::Mask* a, const collision::Mask* b) {
    return std::less<const collision::Mask*>()(a, b) ? MaskPair{a, b} : MaskPair{b, a};
  }

  // refile's general case.
  [[gnu::noinline]] void takeAndPut(const CollisionPtr& handle, int32_t key) {
    const CollisionPtr keep = handle;  // the handle may be the entry taken out
    takeRecord(*keep);
    put(key, keep);
  }
  // refileFiled's other cases.
  void refileElsewhere(const CollisionPtr& handle, int32_t key) {
    Collision& record = *handle;
    if (key <= entries_.back().key) {
      takeAndPut(handle, key);
      return;
    }
    size_t i = size_t(record.tableSlot);
    bool listed = false;  // stays where it is in its pair's list
    if (indexed_) {
      if (alonePaired(record)) {
        listed = true;
      } else {
        const std::vector<Collision*>* list = listOf(record.tableIndexedAs);
        listed = list != nullptr && !list->empty() && list->back() == &record &&
                 pairOf(record.maskA.get(), record.maskB.get()) == record.tableIndexedAs;
      }
      if (!listed) indexRemove(entries_[i]);
    }
    if (i + 1 != entries_.size()) {
      // A hole where it was, and the record appended (after the squeeze an append may make).
      CollisionPtr r = std::move(entries_[i].record);
      entries_[i].record = nullptr;
      --live_;
      ++holes_;
      if (crowded()) {
        compact();
        // A squeeze that let the index go unmarked the records in the table; this one was out.
        if (!indexed_ && record.pairAloneIn == this) record.pairAloneIn = nullptr;
      }
      i = entries_.size();
      entries_.push_back({key, std::move(r)});
      ++live_;
      record.tableSlot = int32_t(i);
    }
    entries_[i].key = key;
    record.tableKey = key;
    if (indexed_ && !listed) indexAdd(entries_[i]);
    if (!indexed_ && live_ > kIndexFrom) buildIndex();
  }

  // A record leaving this table forgets its place (unless it was filed elsewhere since).
  void letGo(Collision& r) {
    if (r.table != this) return;
    r.table = nullptr;
    r.tableSlot = -1;
    if (r.pairAloneIn == this) r.pairAloneIn = nullptr;
  }
  // Whether a record filed here (holds) is the only record listed under its pair, and still has
  // the masks it was listed under. Only the table a record was last filed in marks it so
  // (pairAloneIn), and only while its pair's list holds it alone: every change to a list marks
  // or unmarks the records it concerns, and a record filed elsewhere or listed again loses the
  // mark first.
  bool alonePaired(const Collision& r) const {
    return r.pairAloneIn == this && pairOf(r.maskA.get(), r.maskB.get()) == r.tableIndexedAs;
  }
  void letGoAll() {
    for (Entry& e : entries_) {
      if (e.record) letGo(*e.record);
    }
  }

  size_t slotOf(int32_t key) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                                     [](const Entry& e, int32_t k) { return e.key < k; });
    return size_t(it - entries_.begin());
  }
  // The entry holding this filed record: at its place, or (a record filed in two tables at once
  // keeps only its latest place) found by a walk.
  const Entry* entryOf(const Collision& r) const {
    const size_t i = size_t(r.tableSlot);
    if (r.tableSlot >= 0 && i < entries_.size() && entries_[i].record.get() == &r) return &entries_[i];
    for (const Entry& e : entries_) {
      if (e.record.get() == &r) return &e;
    }
    return nullptr;
  }
  void renumberFrom(size_t i) {
    for (; i < entries_.size(); ++i) {
      if (entries_[i].record) entries_[i].record->tableSlot = int32_t(i);
    }
  }

  std::vector<Collision*>* listOf(const MaskPair& p) const {
    if (lastList_ != nullptr && lastPair_ == p) return lastList_;
    std::vector<Collision*>* list = index_.find(p);
    if (list == nullptr) return nullptr;
    lastPair_ = p;
    lastList_ = list;
    return lastList_;
  }
  std::vector<Collision*>& listFor(const MaskPair& p) {
    if (lastList_ != nullptr && lastPair_ == p) return *lastList_;
    lastList_ = nullptr;  // a new pair may move the lists
    std::vector<Collision*>& list = index_.get(p);
    lastPair_ = p;
    lastList_ = &list;
    return list;
  }
  void clearIndex() {
    for (Entry& e : entries_) {
      if (e.record && e.record->pairAloneIn == this) e.record->pairAloneIn = nullptr;
    }
    index_.clear();
    lastList_ = nullptr;
  }

  // The index lists each pair's records by key; it holds plain pointers, the entries owning the
  // records, and a record leaves its list whenever it leaves its entry.
  // A record's masks may change while it is filed: it leaves the index from the pair it was
  // put under, which it keeps.
  void indexAdd(Entry& e) {
    Collision* r = e.record.get();
    r->tableIndexedAs = pairOf(r->maskA.get(), r->maskB.get());
    r->pairAloneIn = nullptr;
    std::vector<Collision*>& list = listFor(r->tableIndexedAs);
    if (list.empty() || list.back()->tableKey < e.key) {
      list.push_back(r);
    } else {
      list.insert(std::lower_bound(list.begin(), list.end(), e.key,
                                   [](const Collision* c, int32_t k) { return c->tableKey < k; }),
                  r);
    }
    if (list.size() == 1) {
      if (r->table == this) r->pairAloneIn = this;
    } else if (list.size() == 2) {
      for (Collision* c : list) {
        if (c->pairAloneIn == this) c->pairAloneIn = nullptr;
      }
    }
  }
  void indexRemove(const Entry& e) {
    Collision* r = e.record.get();
    if (r->pairAloneIn == this) r->pairAloneIn = nullptr;
    std::vector<Collision*>* found = listOf(r->tableIndexedAs);
    if (found == nullptr) return;
    std::vector<Collision*>& list = *found;
    // A pair left without records keeps its (empty) list: pairs that meet again every step
    // then cost no allocation. Empty lists go when the table is squeezed.
    if (const auto k = std::find(list.begin(), list.end(), r); k != list.end()) list.erase(k);
    if (list.size() == 1) {
      Collision* left = list.front();
      if (left->table == this && left->tableIndexedAs == r->tableIndexedAs) left->pairAloneIn = this;
    }
  }
  void buildIndex() {
    clearIndex();
    indexed_ = true;
    for (Entry& e : entries_) {
      if (e.record) indexAdd(e);
    }
  }

  void compact() {
    // One pass: each record moves down over the holes before it and learns its new place.
    Entry* const first = entries_.data();
    Entry* const end = first + entries_.size();
    Entry* out = first;
    int32_t slot = 0;
    for (Entry* e = first; e != end; ++e) {
      if (!e->record) continue;
      if (e != out) {
        out->key = e->key;
        out->record.swap(e->record);  // out is a hole or a record moved on: e becomes one
      }
      out->record->tableSlot = slot++;
      ++out;
    }
    entries_.erase(entries_.begin() + (out - first), entries_.end());
    holes_ = 0;
    if (!indexed_) return;
    if (live_ <= kUnindexAt) {
      clearIndex();
      indexed_ = false;
      return;
    }
    if (index_.size() > 2 * live_ + kSlack) {
      lastList_ = nullptr;
      index_.dropEmpty();
    }
  }

  // What a small table's walk reads comes first, on the line the table starts on (kStepBytes).
  std::vector<Entry> entries_;
  size_t live_ = 0, holes_ = 0;
  bool indexed_ = false;
  mutable PairIndex index_;
  // The list of the pair looked up last: a record is looked for by its pair and then filed or
  // taken out under the same pair, so the next look-up is most often the same. The memo goes
  // whenever lists may move (a new pair, empty pairs dropped).
  mutable MaskPair lastPair_{nullptr, nullptr};
  mutable std::vector<Collision*>* lastList_ = nullptr;
};

}  // namespace virelon::models
