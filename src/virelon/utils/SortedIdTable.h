#pragma once
// SortedIdTable: an integer-keyed table held as one vector of (id, value) entries in ascending id
// order. It is built once from a list of entries and then walked and looked up, never edited:
// a scene's placed actors are read by the thousand on every visit, and a tree node per entry
// cost more than the reading itself. Walking yields the entries in id order, as an ordered map
// would; of several entries with one id the one given last is kept.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace virelon::utils {

template <class T>
class SortedIdTable {
 public:
  using Entry = std::pair<int32_t, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  SortedIdTable() = default;
  // The entries, in the order they were read; a later one replaces an earlier one with its id.
  explicit SortedIdTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
    const auto byId = [](const Entry& a, const Entry& b) { return a.first < b.first; };
    // Files usually list their ids in order already: then there is nothing to sort.
    const auto notAscending = [](const Entry& a, const Entry& b) { return a.first >= b.first; };
    if (std::adjacent_find(entries_.begin(), entries_.end(), notAscending) == entries_.end()) return;
    std::stable_sort(entries_.begin(), entries_.end(), byId);
    // Among equal ids, stable sorting kept the reading order: keep the last of each run.
    size_t kept = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (i + 1 < entries_.size() && entries_[i + 1].first == entries_[i].first) continue;
      if (kept != i) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
    entries_.erase(entries_.begin() + std::ptrdiff_t(kept), entries_.end());
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  // The value with the id, or null.
  const T* find(int32_t id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int32_t key) { return e.first < key; });
    return it != entries_.end() && it->first == id ? &it->second : nullptr;
  }
  bool contains(int32_t id) const { return find(id) != nullptr; }
  // The value with the id; a missing id throws std::out_of_range.
  // Empties the table and hands its storage over, for a later table to be built in.
  std::vector<Entry> takeStorage() {
    std::vector<Entry> storage = std::move(entries_);
    entries_.clear();
    storage.clear();
    return storage;
  }

  const T& at(int32_t id) const {
    if (const T* value = find(id)) return *value;
    throw std::out_of_range("SortedIdTable: no entry with id " + std::to_string(id));
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace virelon::utils
