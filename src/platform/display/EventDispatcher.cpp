/*
 * Keeps listeners in one list per event type, sorted by descending priority, and runs them when an
 * event is dispatched. A dispatch first fixes the path from the target through its bubble parents,
 * then hands the event to each object on it in turn. Each object works on a snapshot of its list,
 * so removal has two halves: the entry leaves the list, and its removed flag tells snapshots
 * already taken to skip it.
 */
#include "platform/display/EventDispatcher.h"

#include <algorithm>

#include "core/Scratch.h"

namespace platform {

namespace {
// One counter serves all dispatchers, so an id is unique across them. It starts at 1 because 0
// reports a refused listener.
ListenerId nextListenerId = 1;
}

EventDispatcher::~EventDispatcher() = default;

EventDispatcher::TypeList* EventDispatcher::find(std::string_view type) {
  for (auto& l : lists_)
    if (l.type == type) return &l;
  return nullptr;
}

const EventDispatcher::TypeList* EventDispatcher::find(std::string_view type) const {
  for (const auto& l : lists_)
    if (l.type == type) return &l;
  return nullptr;
}

ListenerId EventDispatcher::addEventListener(std::string_view type, EventListener listener, int priority) {
  // Calling an empty std::function throws, so an empty listener is refused here rather than
  // failing during a dispatch.
  if (!listener) return 0;
  TypeList* list = find(type);
  if (!list) {
    lists_.push_back({std::string(type), {}});
    list = &lists_.back();
  }
  auto entry = std::make_shared<Entry>(Entry{nextListenerId++, priority, std::move(listener)});
  // After every entry of the same or higher priority.
  auto pos = std::find_if(list->entries.begin(), list->entries.end(),
                          [&](const auto& e) { return e->priority < priority; });
  // With priorities 5, 0, 0 in the list, a new 3 goes before the first 0 and a new 0 goes to the
  // end.
  list->entries.insert(pos, entry);
  return entry->id;
}

bool EventDispatcher::removeEventListener(std::string_view type, ListenerId id) {
  TypeList* list = find(type);
  if (!list) return false;
  for (auto it = list->entries.begin(); it != list->entries.end(); ++it) {
    if ((*it)->id == id) {
      (*it)->removed = true;
      list->entries.erase(it);
      return true;
    }
  }
  return false;
}

void EventDispatcher::removeAllEventListeners(std::string_view type) {
  TypeList* list = find(type);
  if (!list) return;
  // Flags must be set before the list lets go of its entries, or a running snapshot would still
  // call them.
  for (auto& e : list->entries) e->removed = true;
  list->entries.clear();
}

bool EventDispatcher::hasEventListener(std::string_view type) const {
  const TypeList* list = find(type);
  return list && !list->entries.empty();
}

void EventDispatcher::invoke(Event& event) {
  TypeList* list = find(event.type());
  if (!list || list->entries.empty()) return;
  // A snapshot: listeners may add, remove or destroy registrations while they run. It holds
  // each entry, so an entry removed (or this object destroyed) by its own listener lives on
  // until the call is over.
  thread_local core::ScratchSpare<std::shared_ptr<Entry>> spare;
  core::ScratchList snapshot(spare);
  snapshot->assign(list->entries.begin(), list->entries.end());
  event.currentTarget_ = this;
  for (const auto& e : *snapshot) {
    if (e->removed) continue;
    e->fn(event);
    if (event.stoppedNow_) break;
  }
}

bool EventDispatcher::dispatchEvent(Event& event) {
  // Keep every object on the path alive for the whole dispatch when shared ownership exists.
  thread_local core::ScratchSpare<std::shared_ptr<core::Object>> spareKept;
  thread_local core::ScratchSpare<EventDispatcher*> sparePath;
  core::ScratchList keepAlive(spareKept);
  core::ScratchList path(sparePath);
  path->push_back(this);
  // The path is complete before the first listener runs, so a listener that changes the tree does
  // not change who receives this event.
  if (event.bubbles())
    for (EventDispatcher* p = bubbleParent(); p; p = p->bubbleParent()) path->push_back(p);
  for (EventDispatcher* p : *path)
    if (auto s = p->weak_from_this().lock()) keepAlive->push_back(std::move(s));

  event.target_ = this;
  // Clears what an earlier dispatch of the same event object left behind, which would otherwise
  // cut this one short.
  event.stopped_ = event.stoppedNow_ = false;
  for (size_t i = 0; i < path->size(); ++i) {
    event.phase_ = i == 0 ? EventPhase::AtTarget : EventPhase::Bubbling;
    (*path)[i]->invoke(event);
    if (event.stopped_) break;
  }
  event.phase_ = EventPhase::None;
  event.currentTarget_ = nullptr;
  return !event.prevented_;
}

}  // namespace platform
