#pragma once
// A small table from text keys to values that keeps the order in which keys were first set:
// setting a key again replaces its value in place. Behaviour definitions, attribute
// definitions and placed behaviours are read into such tables, keyed by the decimal text of
// their ids, because the order they were stored in later decides the order of messages.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace virelon::io {

template <class T>
class KeyedTable {
 public:
  using Entry = std::pair<std::string, T>;

  void set(std::string_view key, T value) {
    if (T* existing = find(key)) {
      *existing = std::move(value);
    } else {
      entries_.emplace_back(std::string(key), std::move(value));
    }
  }
  T* find(std::string_view key) {
    for (Entry& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  const T* find(std::string_view key) const { return const_cast<KeyedTable*>(this)->find(key); }

  // Room for `n` entries, so that a table filled from a list of known length is one block of
  // its own size.
  void reserve(size_t n) { entries_.reserve(n); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) out.push_back(e.first);
    return out;
  }

 private:
  std::vector<Entry> entries_;
};

}  // namespace virelon::io
