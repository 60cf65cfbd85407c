#pragma once
// A timed task as the fixed step advances it; the scripting interface's timed tasks implement it.
#include <cstdint>
#include <memory>

namespace virelon {

namespace models {
class Actor;
}

class ScheduledTask {
 public:
  virtual ~ScheduledTask() = default;
  // Set once the task has run for the last time or its actor is gone.
  virtual bool done() const = 0;
  virtual void update(int32_t elapsedMs) = 0;
  // Ends the task without another call (its actor left play); a task that keeps no such state
  // ends through done() instead.
  virtual void finish() {}
  // The actor the task belongs to, or none.
  virtual std::shared_ptr<models::Actor> actor() const { return nullptr; }
};

}  // namespace virelon
