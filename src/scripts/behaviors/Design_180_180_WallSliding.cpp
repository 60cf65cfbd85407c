// Clinging to a wall: while the airborne character moves down against a wall on one side with the
// control towards that wall held, his fall is held at a fixed speed and the slide animation shows.
// Wall jumping switches it off for a moment after each wall jump through PreventWallSlide.
#include "scripts/shared/PlatformerKit.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

class Design_180_180_WallSliding : public ActorBehavior<Design_180_180_WallSliding> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _CanSlide, "Can Slide?", false)
  // Side contacts since the last step (filled by the collision listener) and those the step's
  // decision uses.
  VIRELON_ATTR(bool, _CollidingLeft, "Colliding Left?", false)
  VIRELON_ATTR(bool, _CollidingRight, "Colliding Right?", false)
  VIRELON_ATTR(bool, _CollidedLeft, "Collided Left?", false)
  VIRELON_ATTR(bool, _CollidedRight, "Collided Right?", false)
  VIRELON_ATTR(double, _OldY, "Old Y", 0.0)
  VIRELON_ATTR(std::string, _LeftKey, "Left Key")
  VIRELON_ATTR(std::string, _RightKey, "Right Key")
  // Downwards is positive.
  VIRELON_ATTR(double, _SlideSpeed, "Slide Speed", 7.0)
  VIRELON_ATTR(std::string, _SlideRightAnimation, "Slide Right Animation")
  VIRELON_ATTR(std::string, _SlideLeftAnimation, "Slide Left Animation")
  VIRELON_ATTR(bool, _LimittoTiles, "Limit to Tiles?", false)
  VIRELON_ATTR(bool, _PreventWallSlide, "Prevent Wall Slide?", false)
  VIRELON_ATTR(std::string, _AnimationCategory, "Animation Category", "Wall Sliding")

  // Only a true boolean prevents.
  VIRELON_BLOCK(void, PreventWallSlide)(Value prevent) {
    const bool* on = prevent.getIfBool();
    _PreventWallSlide = on != nullptr && *on;
  }

  void init() override {
    addCollisionListener(actor, [this](const std::shared_ptr<virelon::models::Collision>& c, ListRef) {
      if (!enabled() || c == nullptr || c->thisCollidedWithSensor) return;
      const bool counts = !_LimittoTiles || c->thisCollidedWithTile;
      if (c->thisFromLeft) {
        if (!counts) return;
        _CollidingLeft = true;
      }
      if (c->thisFromRight && counts) _CollidingRight = true;
    });
    addWhenUpdatedListener(nullptr, [this](double, ListRef) { step(); });
  }

 private:
  void step() {
    if (!enabled()) return;
    if (_PreventWallSlide) {
      // The side flags wait, untouched, for the first step after the prevention ends.
      _CanSlide = false;
      setFlag(actor, kit::kIsWallSliding, false);
      kit::clearAnimCat(actor, _AnimationCategory);
      return;
    }
    _CanSlide = true;
    if (flagOf(actor, kit::kIsClimbing) || flagOf(actor, kit::kIsDucking) || flagOf(actor, kit::kOnGround)) {
      _CanSlide = false;
      setFlag(actor, kit::kIsWallSliding, false);
    }
    _CollidedLeft = _CollidingLeft.get();
    _CollidedRight = _CollidingRight.get();
    _CollidingLeft = false;
    _CollidingRight = false;
    // Only a step moving down decides; otherwise the slide keeps its state.
    if (actor->getY() > _OldY && _CanSlide && !flagOf(actor, kit::kOnGround)) {
      setFlag(actor, kit::kIsWallSliding,
              (_CollidedLeft && isKeyDown(_LeftKey)) || (_CollidedRight && isKeyDown(_RightKey)));
    }
    if (flagOf(actor, kit::kIsWallSliding)) {
      actor->setYVelocity(_SlideSpeed);
      kit::loopAnim(actor, kit::byFacing(actor, _SlideRightAnimation, _SlideLeftAnimation), _AnimationCategory);
    } else {
      kit::clearAnimCat(actor, _AnimationCategory);
    }
    _OldY = actor->getY();
  }
};

VIRELON_REGISTER(Design_180_180_WallSliding)

}  // namespace scripts
