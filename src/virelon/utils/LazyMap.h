#pragma once

// LazyMap: a map whose get() builds a missing value with an initializer on first request and keeps
// it. The game-data loader keeps its resources and behaviour definitions in LazyMaps so that only
// the records a run really uses are read, each once.
//
// "Missing" means the map answers none for the key: a key stored with a none value is built again
// on every get(), and so is a key whose initializer answered none. Entries iterate in the order
// their keys were first stored.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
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
    if (auto it = index_.find(key); it != index_.end() && !detail::isNone(entries_[it->second].second))
      return entries_[it->second].second;
    if (!initializer_) throw core::TypeError("LazyMap.get: no initializer to build a missing entry");
    V value = initializer_(key);
    set(key, value);
    return value;
  }

  void set(const Key& key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
  }

  // Whether the map has the key (a none value counts); never calls the initializer.
  bool exists(const Key& key) const { return index_.count(key) != 0; }

  // True when the key was there.
  bool remove(const Key& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    const size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = at; i < entries_.size(); ++i) index_[entries_[i].first] = i;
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
  std::vector<std::pair<Key, V>> entries_;
  std::unordered_map<Key, size_t> index_;
  Initializer initializer_;
};

}  // namespace virelon::utils
