#pragma once

// LazyMap: a map whose get() builds a missing value with an initializer on first request and keeps
// it. The game-data loader keeps its resources and behaviour definitions in LazyMaps so that only
// the records a run really uses are read, each once.
//
// "Missing" means the map answers none for the key: a key stored with a none value is built again
// on every get(), and so is a key whose initializer answered none. Entries iterate in the order
// their keys were first stored. Keys are found by binary search of an index in key order (the
// registry's maps hold at most some thousand keys, built one by one).

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Value.h"

namespace virelon::utils {

namespace detail {
// What counts as "none" for a stored value: Null for Values, an empty pointer for pointers.
inline bool isNone(const core::Value& v) noexcept { return v.isNull(); }
template <class T>
bool isNone(const std::shared_ptr<T>& p) noexcept {
  return p == nullptr;
}
template <class T>
bool isNone(T* p) noexcept {
  return p == nullptr;
}
}  // namespace detail

template <class Key, class V>
class LazyMap {
 public:
  using Initializer = std::function<V(const Key&)>;

  LazyMap() = default;
  explicit LazyMap(Initializer initializer) : initializer_(std::move(initializer)) {}

  // The stored value, built with the initializer when the map holds none for the key. Without an
  // initializer a missing key throws core::TypeError (calling a missing function). An error raised
  // by the initializer reaches the caller and nothing is stored.
  V get(const Key& key) {
    if (const Slot* slot = find(key); slot != nullptr && !detail::isNone(entries_[slot->second].second))
      return entries_[slot->second].second;
    if (!initializer_) throw core::TypeError("LazyMap.get: no initializer to build a missing entry");
    V value = initializer_(key);
    set(key, value);
    return value;
  }

  void set(const Key& key, V value) {
    const auto at = lowerBound(index_, key);
    if (at != index_.end() && at->first == key) {
      entries_[at->second].second = std::move(value);
      return;
    }
    index_.emplace(at, key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }

  // Whether the map has the key (a none value counts); never calls the initializer.
  bool exists(const Key& key) const { return find(key) != nullptr; }

  // True when the key was there.
  bool remove(const Key& key) {
    const auto it = lowerBound(index_, key);
    if (it == index_.end() || it->first != key) return false;
    const size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (Slot& slot : index_) {
      if (slot.second > at) --slot.second;
    }
    return true;
  }

  std::vector<Key> keys() const {
    std::vector<Key> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
  }
  std::vector<V> values() const {
    std::vector<V> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.second);
    return out;
  }
  // Calls f with each stored value in iteration order, without copying them out; f must not
  // store or remove entries.
  template <class F>
  void forEachValue(F&& f) const {
    for (const auto& e : entries_) f(e.second);
  }
  size_t size() const noexcept { return entries_.size(); }
  // Room for `n` entries in all, taken now: a registry that knows how many keys it can ever hold
  // takes its tables once, instead of growing them while the program runs (each growth copies
  // the table and leaves the old one's block free among blocks still in use).
  void reserve(size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }

  const Initializer& initializer() const noexcept { return initializer_; }
  void setInitializer(Initializer initializer) { initializer_ = std::move(initializer); }
  // Forgets every entry (the engine replaces its registries this way on a reload).
  void clear() noexcept {
    entries_.clear();
    index_.clear();
  }

 private:
  // A key and the position of its entry.
  using Slot = std::pair<Key, size_t>;

  // The first slot of the index whose key is not less than `key`.
  template <class Index>
  static auto lowerBound(Index& index, const Key& key) {
    return std::lower_bound(index.begin(), index.end(), key,
                            [](const Slot& slot, const Key& k) { return slot.first < k; });
  }
  const Slot* find(const Key& key) const {
    const auto it = lowerBound(index_, key);
    return it != index_.end() && it->first == key ? &*it : nullptr;
  }

  std::vector<std::pair<Key, V>> entries_;
  // The entries' positions in key order, in one block: the registry keeps its tables for the run,
  // and a hash map spent a node of 32 bytes on each key beside the entry itself.
  std::vector<Slot> index_;
  Initializer initializer_;
};

}  // namespace virelon::utils
