/*
 * Queues service events in one list per kind and hands them to listeners that match kind and type.
 * The add methods append and checkEvents only reads, so events stay until clear: checking twice
 * before it delivers them twice.
 */
#include "virelon/event/EventMaster.h"

namespace virelon::event {

VirelonEvent::VirelonEvent(int32_t eventType, const core::Value& payload)
    : type(eventType), data1(payload.isNull() ? std::string() : payload.toString()) {}

EventMaster::EventMaster() {
  // Indexing the map is enough to create the empty list; clear later empties the lists but keeps
  // these keys.
  eventTable[TYPE_ADS];
  eventTable[TYPE_GAMECENTER];
  eventTable[TYPE_KEYBOARD];
}

void EventMaster::addAdEvent(std::shared_ptr<VirelonEvent> e) { eventTable[TYPE_ADS].push_back(std::move(e)); }

void EventMaster::addGameCenterEvent(std::shared_ptr<VirelonEvent> e) {
  eventTable[TYPE_GAMECENTER].push_back(std::move(e));
}

void EventMaster::addKeyboardEvent(std::shared_ptr<VirelonEvent> e) {
  eventTable[TYPE_KEYBOARD].push_back(std::move(e));
}

void EventMaster::clear() {
  for (auto& [kind, list] : eventTable) list.clear();
}

NativeListener::NativeListener(int32_t kind, int32_t eventType, core::Value callback)
    : metaType(kind), type(eventType), fn(std::move(callback)) {}

void NativeListener::checkEvents(EventMaster& q) {
  const auto found = q.eventTable.find(metaType);
  if (found == q.eventTable.end()) return;
  const auto& list = found->second;
  for (size_t i = 0; i < list.size(); ++i) {  // the length is read again: a callback may add events
    // Holding a copy of the pointer keeps the event alive even if the callback clears or grows the
    // list.
    const std::shared_ptr<VirelonEvent> e = list[i];
    if (e == nullptr || e->type != type) continue;
    if (metaType == EventMaster::TYPE_ADS) {
      fn.call({});
    } else if (metaType == EventMaster::TYPE_GAMECENTER || metaType == EventMaster::TYPE_KEYBOARD) {
      fn.call({core::Value(e->data1)});
    }
  }
}

}  // namespace virelon::event
