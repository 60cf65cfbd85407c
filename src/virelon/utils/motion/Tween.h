#pragma once

// Tweens: numbers moved from a start to an end value over whole milliseconds of game time, shaped
// by an easing curve, and timers that only count time. TweenManager advances every running tween
// once per fixed engine step.
//
// Owners own their tweens (actors, images and sound channels make theirs once and restart them);
// the manager's lists only point at them. A tween leaves the manager's lists when it is destroyed,
// so an owner may drop a running tween at any time, also from inside a tween callback.
//
// Re-entrancy: callbacks run inside TweenManager::update and may start, restart or cancel any
// tween (their own included), destroy tweens or reset the manager. Whatever they do, no tween is
// advanced or completed twice in one step, a tween started during the step first advances in the
// next one, and no tween is registered twice.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/ClassInfo.h"
#include "core/Object.h"
#include "core/Value.h"
#include "virelon/utils/motion/Easing.h"

namespace virelon::utils::motion {

class TweenManager;

class TweenObject : public core::Object {
  CORE_REFLECTED_CLASS()

  TweenObject() = default;
  ~TweenObject() override;
  TweenObject(const TweenObject&) = delete;
  TweenObject& operator=(const TweenObject&) = delete;

  // Starts or restarts the tween: null easing means Easing::linear(), a duration of 0 is stored as
  // 1 (negative durations are kept and finish at the first advance). Time goes back to 0 and the
  // tween runs, unpaused, from the next manager step. No value is computed, no callback runs.
  void _tween(std::shared_ptr<EasingFunction> easing, int32_t duration);

  // Advances by `elapsed` ms unless paused; called by the manager. Runs onUpdate after every
  // advance and, once the duration is reached, onComplete after it.
  void update(int32_t elapsed);
  // Recomputes the value from time and duration; nothing for a plain tween or a timer.
  virtual void updateValue() {}

  // Store the callback (null clears it) and return the tween, for chaining.
  TweenObject& doOnUpdate(core::FunctionRef callback);
  TweenObject& doOnComplete(core::FunctionRef callback);
  TweenObject& doOnUpdate(std::function<void()> callback);
  TweenObject& doOnComplete(std::function<void()> callback);

  std::shared_ptr<EasingFunction> easing;
  int32_t time = 0;      // ms advanced since the last start, never above duration
  int32_t duration = 0;  // never 0 once started
  bool active = false;   // running or paused, not finished or cancelled
  bool paused = false;   // set by the owner: keeps its place but does not advance
  bool updated = false;  // advanced since the last start; cleared at the next manager step
  bool finished = false; // reached its duration; stays until the next start
  core::FunctionRef onUpdate;
  core::FunctionRef onComplete;

 private:
  friend class TweenManager;
  // One advance; false when the tween was destroyed by one of its callbacks (then `this` is gone).
  bool advance(int32_t elapsed);

  // Bookkeeping of the manager: place in the active list (-1 when not in it), whether it stands in
  // the finished list, and the manager step in which it last advanced or was registered.
  int32_t activeIndex_ = -1;
  bool inFinished_ = false;
  // Kept alive by the manager until it finishes or is cancelled (timers made by TweenManager::timer).
  bool kept_ = false;
  uint64_t stamp_ = 0;
  // Points at a flag of the advance running on this tween; the destructor clears it.
  bool* alive_ = nullptr;
  struct AliveScope;
};

// Counts time only; serves to run onComplete after a delay.
class TweenTimer : public TweenObject {
  CORE_REFLECTED_CLASS()
  TweenTimer& tween(int32_t duration);
};

class TweenFloat : public TweenObject {
  CORE_REFLECTED_CLASS()
  TweenFloat& tween(double startValue, double endValue, std::shared_ptr<EasingFunction> easing, int32_t duration);
  void updateValue() override;

  double startValue = 0;
  double endValue = 0;
  double value = 0;
};

// Two numbers sharing one time, one duration and one eased progress.
class TweenFloat2 : public TweenObject {
  CORE_REFLECTED_CLASS()
  TweenFloat2& tween(double startValue1, double endValue1, double startValue2, double endValue2,
                     std::shared_ptr<EasingFunction> easing, int32_t duration);
  void updateValue() override;

  double startValue1 = 0;
  double endValue1 = 0;
  double value1 = 0;
  double startValue2 = 0;
  double endValue2 = 0;
  double value2 = 0;
};

// The registry of running tweens (statics only). Main thread only.
class TweenManager {
 public:
  TweenManager() = delete;

  // One step: clears `updated` of the tweens that finished in the previous step, then advances
  // every tween that was active when the step began, walking from the last to the first.
  static void update(int32_t elapsed);
  // Appends a tween that is not registered; called by TweenObject::_tween.
  static void markActive(TweenObject& tween);
  // Stops a running or paused tween without completing it; nothing for one that is not registered.
  static void cancel(TweenObject& tween);
  // A new timer started for `duration` ms; attach onComplete to it. The manager keeps it alive until
  // it finishes or is cancelled, so a caller may drop it after attaching its callback.
  static std::shared_ptr<TweenTimer> timer(int32_t duration);
  // Forgets every registered tween (before a game restart). The tweens keep their flags; a later
  // start registers them anew.
  static void resetStatics();

  // The registered tweens: running and paused ones, in the manager's order (removal moves the last
  // entry into the freed place), and those that finished in the last step.
  static const std::vector<TweenObject*>& activeObjects();
  static const std::vector<TweenObject*>& finishedObjects();

 private:
  friend class TweenObject;
  static void removeActive(TweenObject& tween);
  static void release(TweenObject& tween);
  static void forget(TweenObject& tween);
};

// Registers the tween classes under "virelon.utils.motion.<Class>".
void registerTweenClasses(core::ClassRegistry& registry);

}  // namespace virelon::utils::motion
