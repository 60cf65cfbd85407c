/*
 * Backs the listener calls with the tracing and membership test that the header's walk uses
 * between calls, and edits the lists themselves, doing nothing on a null list.
 */
#include "core/Listeners.h"

#include <algorithm>

#include "core/Trace.h"

namespace core {
namespace detail {

void traceThrownText(const ScriptError& error) { trace(error.text()); }
void traceNullListener() { trace("Null Function Pointer"); }

bool listContains(const List& list, const Function* fn) {
  return std::any_of(list.begin(), list.end(), [fn](const Value& v) { return v.getIfFunction() == fn; });
}

}  // namespace detail

void addListener(const ListRef& list, const Value& fn) {
  if (list) list->push_back(fn);
}

// Erases one match per call: a function added twice is still called once afterwards.
bool removeListener(const ListRef& list, const Value& fn) {
  if (!list) return false;
  const auto it = std::find(list->begin(), list->end(), fn);
  if (it == list->end()) return false;
  list->erase(it);
  return true;
}

}  // namespace core
