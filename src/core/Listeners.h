#pragma once
// Listener lists and the one rule by which the engine, actors and scripts call them.
//
// A listener list is a shared list of function values (functions have identity, so a listener
// can be found and removed again). invokeListeners calls each function with the given values
// followed by the list itself:
//  - the walk goes by index against the list's current length, so listeners added during the
//    walk are called in the same walk;
//  - after a call, when the function is no longer in the list (it removed itself, or something
//    removed it), the walk steps back one index so the listener that moved into its place is not
//    skipped;
//  - a thrown text (ScriptError) is traced and the walk goes on (stepping back as above when the
//    listener removed itself first); anything else propagates;
//  - an entry that is not a function is traced as "Null Function Pointer";
//  - a missing (null) list is an empty list.
#include <array>
#include <cstddef>
#include <utility>

#include "core/ScriptError.h"
#include "core/Value.h"

namespace core {

namespace detail {
void traceThrownText(const ScriptError& error);
void traceNullListener();
bool listContains(const List& list, const Function* fn);

// invokeListeners' walk over a list that has listeners.
template <class... Args>
void walkListeners(const ListRef& list, Args&&... values) {
  std::array<Value, sizeof...(Args) + 1> args;
  size_t slot = 0;
  ((args[slot++] = Value(std::forward<Args>(values))), ...);
  args[slot] = Value(list);
  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(list->size()); ++i) {
    const Value entry = (*list)[static_cast<size_t>(i)];  // held for the call: the listener may remove itself
    const Function* fn = entry.getIfFunction();
    if (fn == nullptr) {
      detail::traceNullListener();
      continue;
    }
    try {
      (*fn)(std::span<const Value>(args));
    } catch (const ScriptError& error) {
      // Traced, and the walk goes on as after a normal return: a listener that took itself out
      // before throwing still makes the walk step back.
      detail::traceThrownText(error);
    }
    if (!detail::listContains(*list, fn)) --i;
  }
}

}  // namespace detail

// Most lists are empty most of the time (every step of every actor asks its own): the test
// for that is small enough to be inlined where a list is called; the walk is a call of its own.
template <class... Args>
void invokeListeners(const ListRef& list, Args&&... values) {
  if (list && !list->empty()) detail::walkListeners(list, std::forward<Args>(values)...);
}

// Appends `fn` to the list; removeListener takes out its first occurrence (true when found).
void addListener(const ListRef& list, const Value& fn);
bool removeListener(const ListRef& list, const Value& fn);

}  // namespace core
