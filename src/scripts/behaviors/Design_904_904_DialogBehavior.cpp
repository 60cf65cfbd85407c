// A dialog box of a cut-scene: it fades in, can be dismissed by any key, gamepad button or mouse
// press once 800 ms have passed, gains the continue prompt in the screen's corner at 2000 ms, and
// on dismissal tells the scene which part of the dialog has ended (Continue1 or Continue2), fades
// out and leaves play with its prompts 300 ms later.
#include "scripts/shared/SceneSteps.h"

namespace scripts {

class Design_904_904_DialogBehavior : public ActorBehavior<Design_904_904_DialogBehavior> {
 public:
  using Frame::Frame;
  VIRELON_ATTR(double, _Part, "Part", 1.0)
  VIRELON_ATTR(bool, _CanBePressed, "Can Be Pressed", false)

  static constexpr int32_t kPrompt = 580;
  static constexpr int32_t kDismissSound = 605;

  VIRELON_EVENT(Move)() {
    if (isTransitioning() || !_CanBePressed) return;
    _CanBePressed = false;
    steps::sound(kDismissSound, 2);
    if (_Part == 1) {
      shoutToScene("_customEvent_Continue1");
    } else if (_Part == 2) {
      shoutToScene("_customEvent_Continue2");
    }
    actor->fadeTo(0, 0.3, Easing::linear());
    steps::recycleAll(kPrompt);
    runLater(300, [this](TimedTaskPtr) {
      steps::recycleAll(kPrompt);
      recycleActor(actor);
    }, actor);
  }

  void init() override {
    actor->fadeTo(0, 0, Easing::linear());
    runLater(0, [this](TimedTaskPtr) { actor->fadeTo(1, 0.3, Easing::linear()); }, actor);
    runLater(800, [this](TimedTaskPtr) {
      _CanBePressed = true;
      if (!actor->isAlive()) return;
      runLater(1200, [this](TimedTaskPtr) {
        if (actor->isAlive()) steps::spawn(kPrompt, 0, 0, steps::kFront);
      }, actor);
    }, actor);
    // Which key, button or place it was does not matter.
    addMousePressedListener([this] { dismissIfEnabled(); });
    addAnyKeyPressedListener([this] { dismissIfEnabled(); });
    addAnyGamepadPressedListener([this] { dismissIfEnabled(); });
  }

 private:
  void dismissIfEnabled() {
    if (enabled()) _customEvent_Move();
  }
};

VIRELON_REGISTER(Design_904_904_DialogBehavior)

}  // namespace scripts
