// The actors of a timed run: the collapse countdown that drops in at the top of a level's screen
// and counts the seconds left before the temple falls (556), and the start button of the
// time-trial screens, kept in the screen's lower right corner (978).
#include "core/Numbers.h"
#include "scripts/shared/ActorEvents.h"

namespace scripts {

// The collapse countdown: its look is the count ("9" down to "0"), lowered once a second from
// 1.2 s after it is created. At 0 the scene hears "Collapse" unless the level was won first; a
// won level stops the count and slides it back above the screen. Every step runs on tasks bound
// to the countdown, so a pause holds it and its removal ends it.
class ActorEvents_556 : public ActorEvents<ActorEvents_556> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(double, _ShakeNumber, "Shake Number", 0.0)
  VIRELON_EVENTS_ATTR(double, _FrameNumber, "Frame Number", 10.0)
  VIRELON_EVENTS_ATTR(bool, _Win, "Win", false)

  void init() override {
    actor->anchorToScreen();
    actor->setY(-actor->getHeight());
    actor->setX(getScreenWidth() * 0.5 - actor->getWidth() * 0.5);
    after(200, [this] { slide(kSlide); });
    after(1200, [this] { send(actor, "Decrease"); });
  }

  VIRELON_EVENT(Decrease)() {
    // A tick during a scene change freezes the count for good: no further tick, no collapse.
    if (isTransitioning()) return;
    _FrameNumber = _FrameNumber - 1;
    actor->setAnimation(core::formatNumber(_FrameNumber));
    if (_FrameNumber > 0) {
      after(1000, [this] {
        if (!_Win) send(actor, "Decrease");
      });
    } else if (!_Win) {
      sendToScene("Collapse");
    }
  }

  VIRELON_EVENT(Win)() {
    _Win = true;
    after(200, [this] { slide(-kSlide); });
  }

 private:
  // How far the countdown slides into view below the screen's top edge.
  static constexpr double kSlide = 24;
  void slide(double dy) { actor->moveBy(0, dy, 0.4, Easing::elasticOut()); }
};
VIRELON_REGISTER(ActorEvents_556)

// The start button of the time-trial screens: flush with the screen's lower right corner on every
// drawn frame, "2" while the mouse button is held on it, and on a release over it (outside a scene
// change) the scene hears "Start", which begins the run.
class ActorEvents_978 : public ActorEvents<ActorEvents_978> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_EVENTS_ATTR(double, _Offset, "Offset", 0.0)
  VIRELON_EVENTS_ATTR(double, _Direction, "Direction", 0.0)

  void init() override {
    actor->anchorToScreen();
    onDrawing([this] {
      actor->setX(getScreenWidth() - actor->getWidth());
      actor->setY(getScreenHeight() - actor->getHeight());
    });
    onMouseState(kPressed, [this] { actor->setAnimation("2"); });
    onMouseState(kLeft, [this] { actor->setAnimation("1"); });
    onMouseState(kReleased, [this] {
      actor->setAnimation("1");
      if (!isTransitioning()) sendToScene("Start");
    });
  }

 private:
  // The pointer's states over the actor that the button answers.
  static constexpr int32_t kPressed = 3, kReleased = 5, kLeft = -1;
  template <class F>
  void onMouseState(int32_t state, F f) {
    addMouseOverActorListener(actor, [this, state, f = std::move(f)](int32_t s, ListRef) mutable {
      if (enabled() && s == state) f();
    });
  }
};
VIRELON_REGISTER(ActorEvents_978)

}  // namespace scripts
