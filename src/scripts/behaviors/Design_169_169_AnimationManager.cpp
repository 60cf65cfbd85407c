// The arbiter of the character's looping animations. Movement behaviours ask it every step to loop
// an animation under a category; a fixed priority list of categories decides whether the request
// may replace what the category now shown asked for. A one-shot animation holds off every looping
// request until it has played out; with no category holding, the standing animation of the
// character's facing is shown.
#include "scripts/shared/PlatformerKit.h"

namespace scripts {

namespace {

ListRef defaultHierarchy() {
  return core::makeList({Value("Ground Pounding"), Value("Ducking"), Value("Wall Sliding"), Value("Falling"),
                         Value("Wall Jumping"), Value("Air Jumping"), Value("Jumping"), Value("Running"),
                         Value("Walking")});
}

}  // namespace

class Design_169_169_AnimationManager : public ActorBehavior<Design_169_169_AnimationManager> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _PlayingOneTime, "Playing One Time?", false)
  VIRELON_ATTR(std::string, _CurrentCategory, "Current Category", "")
  VIRELON_ATTR(std::string, _DefaultRightAnimation, "Default Right Animation")
  VIRELON_ATTR(std::string, _DefaultLeftAnimation, "Default Left Animation")
  // First entry highest.
  VIRELON_ATTR(ListRef, _CategoryHierarchy, "Category Hierarchy", defaultHierarchy())
  // Scratch flags of the walk in LoopAnim: the current / the requested category was met.
  VIRELON_ATTR(bool, _CurrentIndex, "Current Index", false)
  VIRELON_ATTR(bool, _RequestedIndex, "Requested Index", false)

  // A request passes when its category stands no lower than the current one, when the current one
  // is not in the list, or when none holds; the category then becomes current.
  VIRELON_BLOCK(void, LoopAnim)(std::string animation, std::string category) {
    if (_PlayingOneTime) return;
    if (_CurrentCategory.get().empty()) _CurrentCategory = category;
    _CurrentIndex = false;
    _RequestedIndex = false;
    if (const ListRef& order = _CategoryHierarchy.get()) {
      for (const Value& entry : *order) {
        const std::string name = virelon::behavior::convert::toText(entry);
        if (name == category) _RequestedIndex = true;
        if (name == _CurrentCategory.get()) {
          _CurrentIndex = true;
          if (!_RequestedIndex) return;
        }
      }
    }
    actor->setAnimation(animation);
    _CurrentCategory = category;
  }

  VIRELON_BLOCK(void, PlayOnce)(std::string animation) {
    actor->setAnimation(animation);
    _PlayingOneTime = true;
  }

  VIRELON_BLOCK(void, ClearAnimCat)(std::string category) {
    if (_CurrentCategory.get() == category) _CurrentCategory = std::string();
  }

  VIRELON_BLOCK(void, ClearCat)() { _CurrentCategory = std::string(); }

  VIRELON_BLOCK(std::string, GetCat)() { return _CurrentCategory; }

  VIRELON_BLOCK(bool, CategorySameAs)(std::string category) { return _CurrentCategory.get() == category; }

  void init() override {
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (!enabled()) return;
      if (_PlayingOneTime) {
        if (actor->isAnimationPlaying()) return;
        _PlayingOneTime = false;
      }
      if (_CurrentCategory.get().empty())
        actor->setAnimation(kit::byFacing(actor, _DefaultRightAnimation, _DefaultLeftAnimation));
    });
  }
};

VIRELON_REGISTER(Design_169_169_AnimationManager)

}  // namespace scripts
