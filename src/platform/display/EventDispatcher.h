#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Object.h"
#include "platform/display/Event.h"

namespace platform {

using EventListener = std::function<void(Event&)>;
// Names one registration; 0 is never a valid id.
using ListenerId = uint64_t;

// Listener registry and event dispatch. Listeners run by descending priority and, within one
// priority, in registration order. The set of listeners is taken when an object's turn comes:
// one added during dispatch waits for the next event; one removed during dispatch is not called
// afterwards, even in the running dispatch. There is no capture phase: an event reaches its
// target, then (when it bubbles) each ancestor.
class EventDispatcher : public core::Object {
 public:
  EventDispatcher() = default;
  ~EventDispatcher() override;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  ListenerId addEventListener(std::string_view type, EventListener listener, int priority = 0);
  // False when no such registration exists (already removed, or another type).
  bool removeEventListener(std::string_view type, ListenerId id);
  void removeAllEventListeners(std::string_view type);
  bool hasEventListener(std::string_view type) const;

  // Dispatches synchronously. Returns false when a listener prevented the default action.
  bool dispatchEvent(Event& event);

 protected:
  // The next object on a bubbling event's path; display objects answer their parent.
  virtual EventDispatcher* bubbleParent() const { return nullptr; }

 private:
  struct Entry {
    ListenerId id;
    int priority;
    EventListener fn;
    bool removed = false;
  };
  struct TypeList {
    std::string type;
    std::vector<std::shared_ptr<Entry>> entries;
  };
  TypeList* find(std::string_view type);
  const TypeList* find(std::string_view type) const;
  void invoke(Event& event);

  std::vector<TypeList> lists_;
};

}  // namespace platform
