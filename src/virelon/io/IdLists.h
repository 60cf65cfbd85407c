#pragma once
// Lists of records kept in stored order, one record per id, the id being a member of the record
// itself: behaviour placements and their values, attribute definitions. They are kept for the run
// with the actor types and definitions that hold them, so they carry no key beside the id; they
// are short, and searched from the front.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace virelon::io {

// The record of `list` whose member `Id` is `id`, or null.
template <auto Id, class List>
auto findById(List& list, int32_t id) -> decltype(&*list.begin()) {
  auto same = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.*Id == id; });
  return same != list.end() ? &*same : nullptr;
}

// Sets `item` in place of the record of `list` with the same id, or at the end.
template <auto Id, class T>
void setById(std::vector<T>& list, T item) {
  if (T* same = findById<Id>(list, item.*Id)) {
    *same = std::move(item);
  } else {
    list.push_back(std::move(item));
  }
}

// Gives back the room a list filled from a longer stored list did not use.
template <class T>
void dropSpareRoom(std::vector<T>& list) {
  if (list.size() < list.capacity()) list.shrink_to_fit();
}

}  // namespace virelon::io
