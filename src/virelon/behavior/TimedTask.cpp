// Timed tasks: one step of a task's countdown.
#include "virelon/behavior/TimedTask.h"

#include "virelon/engine/Engine.h"
#include "virelon/models/actor/Actor.h"

namespace virelon::behavior {

// bound_ records whether an actor was given at all, since an empty actor_ alone cannot tell a task
// that never had one from a task whose actor was freed.
TimedTask::TimedTask(core::Value fn, int32_t ms, bool repeat, const std::shared_ptr<models::Actor>& a)
    : toExecute(std::move(fn)), interval(ms), repeats(repeat), timer(ms), actor_(a), bound_(a != nullptr) {}

void TimedTask::update(int32_t elapsed) {
  if (isDone) return;
  const std::shared_ptr<models::Actor> a = actor_.lock();
  // Tested ahead of the pause checks, so a task whose actor has left ends even while the game is
  // paused.
  if (bound_ && (!a || !a->isAlive() || a->destroyed)) {
    isDone = true;
    return;
  }
  if (!bound_ && Engine::paused) return;
  if (a && a->isPaused()) return;
  timer -= elapsed;
  if (timer > 0) return;
  const auto self = std::static_pointer_cast<TimedTask>(shared_from_this());  // held for the call
  toExecute.call({core::Value(self)});
  isDone = !repeats;
  // Adding the interval, not resetting to it, keeps the overshoot. With an interval of 25 and
  // steps of 10 the timer runs 15, 5, -5, then restarts at 20, so calls average 25 apart. There is
  // at most one call per update.
  if (repeats) timer += interval;
}

const core::ClassInfo& TimedTask::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<TimedTask>("virelon.behavior.TimedTask")
                                          .field("toExecute", &TimedTask::toExecute)
                                          .field("interval", &TimedTask::interval)
                                          .field("repeats", &TimedTask::repeats)
                                          .property(
                                              "actor", [](const TimedTask& t) { return t.actor(); },
                                              [](TimedTask& t, const std::shared_ptr<models::Actor>& a) {
                                                // Both fields change together: setting null makes
                                                // the task unbound, so it does not end as if its
                                                // actor had gone.
                                                t.actor_ = a;
                                                t.bound_ = a != nullptr;
                                              })
                                          .field("timer", &TimedTask::timer)
                                          .field("done", &TimedTask::isDone)
                                          .build();
  return info;
}

}  // namespace virelon::behavior
