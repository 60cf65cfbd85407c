#pragma once
// A function with a countdown in game time, advanced once per fixed step by the engine. A task
// bound to an actor freezes while that actor is paused and ends, without being called, once the
// actor has left play: dead, dying, parked, or removed (destroyed) while still alive. The actor
// is held weakly, and a freed actor counts as gone. An unbound task freezes while the game is
// paused.
#include <cstdint>
#include <memory>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "core/Value.h"
#include "virelon/engine/ScheduledTask.h"

namespace virelon::behavior {

class TimedTask : public core::Object, public ScheduledTask {
  CORE_REFLECTED_CLASS()
 public:
  TimedTask(core::Value toExecute, int32_t interval, bool repeats, const std::shared_ptr<models::Actor>& actor);

  bool done() const override { return isDone; }
  void update(int32_t elapsed) override;
  std::shared_ptr<models::Actor> actor() const override { return actor_.lock(); }
  // Ends the task for good; the engine drops it at its next walk without calling it.
  void finish() override { isDone = true; }

  core::Value toExecute;
  int32_t interval;
  bool repeats;
  int32_t timer;
  bool isDone = false;

 private:
  std::weak_ptr<models::Actor> actor_;
  bool bound_;
};

}  // namespace virelon::behavior
