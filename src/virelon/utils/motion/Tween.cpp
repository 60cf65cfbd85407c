#include "virelon/utils/motion/Tween.h"

#include <algorithm>
#include <limits>
#include <span>
#include <utility>

namespace virelon::utils::motion {
namespace {

// The manager's lists. Made once and never destroyed, so that tweens owned by other statics may
// still unregister themselves while the program exits.
struct ManagerState {
  std::vector<TweenObject*> active;
  std::vector<TweenObject*> finished;
  // Timers made by TweenManager::timer that nobody else may hold, and those to let go of at the
  // start of the next step (never inside a walk, where one of their callbacks may be running).
  std::vector<std::shared_ptr<TweenObject>> kept;
  std::vector<std::shared_ptr<TweenObject>> releasing;
  // Number of the current (or last) manager step; a tween stamped with it does not advance again.
  uint64_t step = 0;
};

ManagerState& state() {
  static ManagerState* const s = new ManagerState();
  return *s;
}

void call(const core::FunctionRef& callback) {
  // A copy of the handle keeps the function alive while it runs, even when it replaces itself.
  if (core::FunctionRef f = callback) (*f)(std::span<const core::Value>());
}

}  // namespace

// Tells an advance whether its tween was destroyed by a callback. Nested advances of one tween
// (a callback calling update() on its own tween) chain their flags.
struct TweenObject::AliveScope {
  explicit AliveScope(TweenObject& t) : tween(t), outer(t.alive_) { t.alive_ = &alive; }
  ~AliveScope() {
    if (alive)
      tween.alive_ = outer;
    else if (outer)
      *outer = false;
  }
  AliveScope(const AliveScope&) = delete;
  AliveScope& operator=(const AliveScope&) = delete;

  TweenObject& tween;
  bool* outer;
  bool alive = true;
};

TweenObject::~TweenObject() {
  if (alive_) *alive_ = false;
  TweenManager::forget(*this);
}

void TweenObject::_tween(std::shared_ptr<EasingFunction> curve, int32_t length) {
  easing = curve ? std::move(curve) : Easing::linear();
  duration = length == 0 ? 1 : length;
  // Registration follows the manager's list, not the active flag: a tween that is finishing (flag
  // already cleared, still in the list) and restarts from its own callback keeps its one place.
  if (activeIndex_ < 0) TweenManager::markActive(*this);
  time = 0;
  active = true;
  paused = false;
  updated = false;
  finished = false;
}

void TweenObject::update(int32_t elapsed) { advance(elapsed); }

bool TweenObject::advance(int32_t elapsed) {
  if (paused) return true;
  // In 64 bits: a duration near the int32 limit must not overflow the sum.
  const int64_t next = std::max<int64_t>(int64_t{time} + elapsed, std::numeric_limits<int32_t>::min());
  time = next > duration ? duration : static_cast<int32_t>(next);
  updateValue();
  updated = true;
  AliveScope scope(*this);
  if (time == duration) {
    active = false;
    finished = true;
    call(onUpdate);
    if (!scope.alive) return false;
    call(onComplete);
  } else {
    call(onUpdate);
  }
  return scope.alive;
}

TweenObject& TweenObject::doOnUpdate(core::FunctionRef callback) {
  onUpdate = std::move(callback);
  return *this;
}
TweenObject& TweenObject::doOnComplete(core::FunctionRef callback) {
  onComplete = std::move(callback);
  return *this;
}

namespace {
core::FunctionRef wrap(std::function<void()> fn) {
  if (!fn) return nullptr;
  return core::makeFunction([fn = std::move(fn)](std::span<const core::Value>) {
    fn();
    return core::Value();
  });
}
}  // namespace

TweenObject& TweenObject::doOnUpdate(std::function<void()> callback) { return doOnUpdate(wrap(std::move(callback))); }
TweenObject& TweenObject::doOnComplete(std::function<void()> callback) {
  return doOnComplete(wrap(std::move(callback)));
}

TweenTimer& TweenTimer::tween(int32_t length) {
  _tween(Easing::linear(), length);
  return *this;
}

TweenFloat& TweenFloat::tween(double start, double end, std::shared_ptr<EasingFunction> curve, int32_t length) {
  _tween(std::move(curve), length);
  startValue = start;
  endValue = end;
  value = start;
  return *this;
}

void TweenFloat::updateValue() {
  const double e = easing->apply(static_cast<double>(time) / static_cast<double>(duration));
  value = (1 - e) * startValue + e * endValue;
}

TweenFloat2& TweenFloat2::tween(double start1, double end1, double start2, double end2,
                                std::shared_ptr<EasingFunction> curve, int32_t length) {
  _tween(std::move(curve), length);
  startValue1 = start1;
  endValue1 = end1;
  startValue2 = start2;
  endValue2 = end2;
  value1 = start1;
  value2 = start2;
  return *this;
}

void TweenFloat2::updateValue() {
  const double e = easing->apply(static_cast<double>(time) / static_cast<double>(duration));
  value1 = (1 - e) * startValue1 + e * endValue1;
  value2 = (1 - e) * startValue2 + e * endValue2;
}

// ---- manager ----

void TweenManager::update(int32_t elapsed) {
  ManagerState& s = state();
  while (!s.finished.empty()) {
    TweenObject* t = s.finished.back();
    s.finished.pop_back();
    t->inFinished_ = false;
    t->updated = false;
  }
  // Timers let go of in the last step may be destroyed now; none of their callbacks is running.
  std::vector<std::shared_ptr<TweenObject>> dropped;
  dropped.swap(s.releasing);
  dropped.clear();

  const uint64_t step = ++s.step;
  // Only the tweens registered now advance. Removals fill a hole with the last entry, which the
  // walk has already visited (or which was registered during the walk): the stamp keeps both from
  // advancing twice, and the size test keeps the index inside a list that callbacks shrank.
  for (size_t k = s.active.size(); k-- > 0;) {
    if (k >= s.active.size()) continue;
    TweenObject* t = s.active[k];
    if (t->stamp_ == step) continue;
    t->stamp_ = step;
    if (!t->advance(elapsed)) continue;  // destroyed by its own callback
    if (t->finished && t->activeIndex_ >= 0) {
      removeActive(*t);
      if (!t->inFinished_) {
        t->inFinished_ = true;
        s.finished.push_back(t);
      }
      if (t->kept_) release(*t);
    }
  }
}

void TweenManager::markActive(TweenObject& tween) {
  ManagerState& s = state();
  if (tween.activeIndex_ >= 0) return;
  tween.activeIndex_ = static_cast<int32_t>(s.active.size());
  tween.stamp_ = s.step;  // a tween registered during a walk waits for the next step
  s.active.push_back(&tween);
}

void TweenManager::cancel(TweenObject& tween) {
  if (tween.activeIndex_ < 0) return;
  tween.active = false;
  tween.updated = false;
  tween.finished = false;
  tween.paused = false;
  removeActive(tween);
  if (tween.kept_) release(tween);
}

std::shared_ptr<TweenTimer> TweenManager::timer(int32_t duration) {
  auto t = std::make_shared<TweenTimer>();
  t->tween(duration);
  t->kept_ = true;
  state().kept.push_back(t);
  return t;
}

void TweenManager::resetStatics() {
  ManagerState& s = state();
  for (TweenObject* t : s.active) t->activeIndex_ = -1;
  for (TweenObject* t : s.finished) t->inFinished_ = false;
  s.active = {};
  s.finished = {};
  for (auto& t : s.kept) {
    t->kept_ = false;
    s.releasing.push_back(std::move(t));
  }
  s.kept.clear();
}

const std::vector<TweenObject*>& TweenManager::activeObjects() { return state().active; }
const std::vector<TweenObject*>& TweenManager::finishedObjects() { return state().finished; }

void TweenManager::removeActive(TweenObject& tween) {
  ManagerState& s = state();
  const auto at = static_cast<size_t>(tween.activeIndex_);
  TweenObject* last = s.active.back();
  s.active[at] = last;
  last->activeIndex_ = static_cast<int32_t>(at);
  s.active.pop_back();
  tween.activeIndex_ = -1;
}

void TweenManager::release(TweenObject& tween) {
  ManagerState& s = state();
  tween.kept_ = false;
  auto it = std::find_if(s.kept.begin(), s.kept.end(), [&](const auto& p) { return p.get() == &tween; });
  if (it == s.kept.end()) return;
  s.releasing.push_back(std::move(*it));
  *it = std::move(s.kept.back());
  s.kept.pop_back();
}

void TweenManager::forget(TweenObject& tween) {
  ManagerState& s = state();
  if (tween.activeIndex_ >= 0) removeActive(tween);
  if (tween.inFinished_) std::erase(s.finished, &tween);
}

// ---- class tables ----

namespace {
core::Value self(TweenObject& t) { return core::Value(t.weak_from_this().lock()); }
std::shared_ptr<EasingFunction> easingArg(std::span<const core::Value> args, size_t i) {
  return core::ValueCodec<std::shared_ptr<EasingFunction>>::fromValue(core::detail::argAt(args, i));
}
double floatArg(std::span<const core::Value> args, size_t i) {
  return core::ValueCodec<double>::fromValue(core::detail::argAt(args, i));
}
int32_t intArg(std::span<const core::Value> args, size_t i) {
  return core::ValueCodec<int32_t>::fromValue(core::detail::argAt(args, i));
}
core::FunctionRef functionArg(std::span<const core::Value> args, size_t i) {
  return core::ValueCodec<core::FunctionRef>::fromValue(core::detail::argAt(args, i));
}
}  // namespace

const core::ClassInfo& TweenObject::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<TweenObject>("virelon.utils.motion.TweenObject")
          .field("easing", &TweenObject::easing)
          .field("time", &TweenObject::time)
          .field("duration", &TweenObject::duration)
          .field("active", &TweenObject::active)
          .field("paused", &TweenObject::paused)
          .field("updated", &TweenObject::updated)
          .field("finished", &TweenObject::finished)
          .field("onUpdate", &TweenObject::onUpdate)
          .field("onComplete", &TweenObject::onComplete)
          .method("_tween", [](TweenObject& t, std::span<const core::Value> a) { t._tween(easingArg(a, 0), intArg(a, 1)); })
          .method("update", &TweenObject::update)
          .method("updateValue", &TweenObject::updateValue)
          .method("doOnUpdate",
                  [](TweenObject& t, std::span<const core::Value> a) { return self(t.doOnUpdate(functionArg(a, 0))); })
          .method("doOnComplete",
                  [](TweenObject& t, std::span<const core::Value> a) { return self(t.doOnComplete(functionArg(a, 0))); })
          .method("cancel", [](TweenObject& t, std::span<const core::Value>) { TweenManager::cancel(t); })
          .factory()
          .build();
  return info;
}

const core::ClassInfo& TweenTimer::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<TweenTimer>("virelon.utils.motion.TweenTimer", &TweenObject::staticClassInfo())
          .method("tween", [](TweenTimer& t, std::span<const core::Value> a) { return self(t.tween(intArg(a, 0))); })
          .factory()
          .build();
  return info;
}

const core::ClassInfo& TweenFloat::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<TweenFloat>("virelon.utils.motion.TweenFloat", &TweenObject::staticClassInfo())
          .field("startValue", &TweenFloat::startValue)
          .field("endValue", &TweenFloat::endValue)
          .field("value", &TweenFloat::value)
          .method("tween",
                  [](TweenFloat& t, std::span<const core::Value> a) {
                    return self(t.tween(floatArg(a, 0), floatArg(a, 1), easingArg(a, 2), intArg(a, 3)));
                  })
          .factory()
          .build();
  return info;
}

const core::ClassInfo& TweenFloat2::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<TweenFloat2>("virelon.utils.motion.TweenFloat2", &TweenObject::staticClassInfo())
          .field("startValue1", &TweenFloat2::startValue1)
          .field("endValue1", &TweenFloat2::endValue1)
          .field("value1", &TweenFloat2::value1)
          .field("startValue2", &TweenFloat2::startValue2)
          .field("endValue2", &TweenFloat2::endValue2)
          .field("value2", &TweenFloat2::value2)
          .method("tween",
                  [](TweenFloat2& t, std::span<const core::Value> a) {
                    return self(t.tween(floatArg(a, 0), floatArg(a, 1), floatArg(a, 2), floatArg(a, 3),
                                        easingArg(a, 4), intArg(a, 5)));
                  })
          .factory()
          .build();
  return info;
}

void registerTweenClasses(core::ClassRegistry& registry) {
  registry.add(TweenObject::staticClassInfo());
  registry.add(TweenTimer::staticClassInfo());
  registry.add(TweenFloat::staticClassInfo());
  registry.add(TweenFloat2::staticClassInfo());
}

}  // namespace virelon::utils::motion
