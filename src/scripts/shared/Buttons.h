#pragma once
// The numbered-frame button of the selection screens: its actor shows "1" (normal), "2" (pressed)
// and, while locked, "3". Three mouse-over listeners on the button's own actor, in this order:
// press (state 3) shows "2", leave (state -1) shows "1", release (state 5) shows "1" and then
// runs the click, which first gives way to a running scene transition. A locked button shows
// "3" on all three and never clicks. There is no hover look; the lock is tested afresh each time.
#include <cstdint>

#include "scripts/shared/ScriptBase.h"

namespace scripts {

// Mouse-over states the engine hands to the listeners each step.
inline constexpr int32_t kMouseEntered = 1, kMousePressed = 3, kMouseReleased = 5, kMouseLeft = -1;

// A mouse-over listener on the script's own actor that runs `f` in one state while the script is
// enabled.
template <class S, class F>
void onMouseState(S* script, int32_t wanted, F f) {
  script->addMouseOverActorListener(script->actor, [script, wanted, f](int32_t state) {
    if (script->enabled() && state == wanted) f();
  });
}

template <class Self>
class NumberedButton : public ActorBehavior<Self> {
 public:
  using ActorBehavior<Self>::ActorBehavior;

 protected:
  // Whether the button is open now; buttons without a lock always are.
  virtual bool unlocked() const { return true; }
  // What a release over an open button does, outside a scene transition.
  virtual void click() = 0;

  void showLook() { this->actor->setAnimation(unlocked() ? "1" : "3"); }

  void listen() {
    onMouseState(this, kMousePressed, [this] { this->actor->setAnimation(unlocked() ? "2" : "3"); });
    onMouseState(this, kMouseLeft, [this] { showLook(); });
    onMouseState(this, kMouseReleased, [this] {
      if (!unlocked()) return this->actor->setAnimation("3");
      this->actor->setAnimation("1");
      if (!this->isTransitioning()) click();
    });
  }
};

}  // namespace scripts
