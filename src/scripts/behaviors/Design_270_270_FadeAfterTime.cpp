// After a delay, fades its actor to transparent and then removes it (or leaves it invisible).
// Neither timed step tests the behaviour's enabled flag.
#include "scripts/shared/ScriptBase.h"

namespace scripts {

class Design_270_270_FadeAfterTime : public ActorBehavior<Design_270_270_FadeAfterTime> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _FadeTime, "Fade Time", 1.0)
  VIRELON_ATTR(double, _TimetoFadeAfter, "Time to Fade After", 1.0)
  VIRELON_ATTR(bool, _Fading, "Fading", false)
  VIRELON_ATTR(bool, _KillAfterFade, "Kill After Fade", true)

  VIRELON_EVENT(Fade)() {
    if (_Fading) return;
    _Fading = true;
    actor->fadeTo(0, _FadeTime, Easing::linear());
    runLater(1000 * _FadeTime, [this](TimedTaskPtr) {
      if (_KillAfterFade) recycleActor(actor);
    }, actor);
  }

  void init() override {
    if (_TimetoFadeAfter >= 0) runLater(1000 * _TimetoFadeAfter, [this](TimedTaskPtr) { _customEvent_Fade(); }, actor);
  }
};

VIRELON_REGISTER(Design_270_270_FadeAfterTime)

}  // namespace scripts
