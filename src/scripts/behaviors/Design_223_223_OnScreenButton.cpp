// A button fixed to the screen that stands in for a key: pressing it presses the named control,
// letting go releases it, so whatever reads that control reacts as to the key. With "Allow Slide",
// a held mouse button (or finger) moving onto the button presses it and moving off releases it.
// Touches are followed per finger where the platform delivers them (this desktop one does not:
// its touch registration adds nothing, so only the mouse acts). A button meant for touch devices
// only leaves play as it is created.
#include <algorithm>
#include <string>

#include "scripts/shared/ScriptBase.h"
#include "virelon/utils/Utils.h"

namespace scripts {

class Design_223_223_OnScreenButton : public ActorBehavior<Design_223_223_OnScreenButton> {
 public:
  using Frame::Frame;
  VIRELON_ATTR(std::string, _NormalAnimation, "Normal Animation", "")
  VIRELON_ATTR(std::string, _PressedAnimation, "Pressed Animation", "")
  VIRELON_ATTR(std::string, _Control, "Control", "")
  VIRELON_ATTR(bool, _ShowOnlyinMobileGames, "Show Only in Mobile Games", false)
  VIRELON_ATTR(bool, _Down, "Down", false)
  VIRELON_ATTR(bool, _AllowSlide, "Allow Slide", false)
  VIRELON_ATTR(std::string, _HoverAnimation, "Hover Animation", "")
  VIRELON_ATTR(ListRef, _TouchingIDs, "Touching IDs", core::makeList({Value(0)}))
  VIRELON_ATTR(bool, _OnSelf, "On Self", false)
  VIRELON_ATTR(bool, _WasTouching, "Was Touching", false)
  VIRELON_ATTR(bool, _EnableMultiTouch, "Enable Multi-Touch", true)

  void init() override {
    actor->anchorToScreen();
    actor->setAnimation(_NormalAnimation);
    if (_ShowOnlyinMobileGames) recycleActor(actor);
    onMouse(3, [this] { pressDown(); });
    onMouse(5, [this] {
      if (!_Down) return;
      simulateKeyRelease(_Control);
      actor->setAnimation(_HoverAnimation);
      _Down = false;
    });
    onMouse(1, [this] {
      if (_AllowSlide && isMouseDown()) {
        pressDown();
      } else {
        actor->setAnimation(_HoverAnimation);
      }
    });
    // Leaving the button while it is held lets its control go, slide or not: a control left down
    // after the pointer has gone elsewhere would keep the character moving until the next click
    // on the button.
    onMouse(-1, [this] {
      if (_Down) simulateKeyRelease(_Control);
      actor->setAnimation(_NormalAnimation);
      _Down = false;
    });
    addMultiTouchStartListener(touchListener(&Design_223_223_OnScreenButton::touchStart));
    addMultiTouchMoveListener(touchListener(&Design_223_223_OnScreenButton::touchMove));
    addMultiTouchEndListener(touchListener(&Design_223_223_OnScreenButton::touchEnd));
  }

  // ---- touches (reached only where the platform delivers them) -------------------------------
  // Each takes the touch point in window pixels and the finger's id.

  void touchStart(double stageX, double stageY, const Value& id) {
    if (!_EnableMultiTouch) return;
    removeTouch(id);
    _OnSelf = hit(stageX, stageY);
    if (_OnSelf) {
      simulateKeyPress(_Control);
      actor->setAnimation(_PressedAnimation);
      touching()->push_back(id);
    }
  }

  void touchMove(double stageX, double stageY, const Value& id) {
    if (!_EnableMultiTouch) return;
    note(stageX, stageY, id);
    if (_OnSelf && !_WasTouching) {
      if (!_AllowSlide) return;
      simulateKeyPress(_Control);
      actor->setAnimation(_PressedAnimation);
      touching()->push_back(id);
    } else if (!_OnSelf && _WasTouching) {
      if (_AllowSlide) simulateKeyRelease(_Control);
      actor->setAnimation(_NormalAnimation);
      removeTouch(id);
    }
  }

  void touchEnd(double stageX, double stageY, const Value& id) {
    if (!_EnableMultiTouch) return;
    note(stageX, stageY, id);
    if (_WasTouching && (_OnSelf || _AllowSlide)) {
      simulateKeyRelease(_Control);
      removeTouch(id);
      actor->setAnimation(_NormalAnimation);
    }
  }

 private:
  void pressDown() {
    simulateKeyPress(_Control);
    actor->setAnimation(_PressedAnimation);
    _Down = true;
  }

  template <class F>
  void onMouse(double state, F f) {
    addMouseOverActorListener(actor, [this, state, f](double s, ListRef) {
      if (enabled() && s == state) f();
    });
  }

  // A touch listener over the platform's touch event (its stageX, stageY and touchPointID).
  Value touchListener(void (Design_223_223_OnScreenButton::*handler)(double, double, const Value&)) {
    return fn([this, handler](Value event) {
      if (!enabled() || !event.isMap()) return;
      const core::MapRef e = event.asMap();
      (this->*handler)(asNumber(e->get("stageX")), asNumber(e->get("stageY")), e->get("touchPointID"));
    });
  }

  // A missing list (data that gave none) starts empty.
  const ListRef& touching() {
    if (!_TouchingIDs.get()) _TouchingIDs = core::makeList({});
    return _TouchingIDs.ref();
  }
  void removeTouch(const Value& id) {
    const ListRef& ids = touching();
    const auto it = std::find(ids->begin(), ids->end(), id);
    if (it != ids->end()) ids->erase(it);
  }
  void note(double stageX, double stageY, const Value& id) {
    _OnSelf = hit(stageX, stageY);
    _WasTouching = virelon::utils::Utils::contains(touching(), id);
  }

  // Whether the touch point, taken into game coordinates, lies strictly inside the actor.
  bool hit(double stageX, double stageY) const {
    const double x = (stageX - Engine::screenOffsetX) / (Engine::screenScaleX * Engine::SCALE);
    const double y = (stageY - Engine::screenOffsetY) / (Engine::screenScaleY * Engine::SCALE);
    if (!(x > actor->getX() && x < actor->getX() + actor->getWidth())) return false;
    return y > actor->getY() && y < actor->getY() + actor->getHeight();
  }
};

VIRELON_REGISTER(Design_223_223_OnScreenButton)

}  // namespace scripts
