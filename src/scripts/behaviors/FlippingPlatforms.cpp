// Platforms that turn over when the character dashes into their side, and the character's side
// of it. A platform keeps a hidden companion (its "Spikes") placed on it once, whose animation
// follows the platform's face: "1" facing up, "2" facing down, "3" while turning; what the
// companion does in play comes from its actor type. A turn takes 300 ms of game time and ends
// with the platform facing the other way; flip events arriving meanwhile are dropped.
#include <string>

#include "core/Numbers.h"
#include "scripts/shared/ActorValues.h"
#include "scripts/shared/Collisions.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

using virelon::models::Collision;

namespace {

constexpr int32_t kTurnSound = 503, kTurnChannel = 1;
constexpr double kTurnMs = 300;
constexpr const char* kFacingUp = "FacingUp";

}  // namespace

// What sets the two platform kinds apart besides their events.
struct FlipKind {
  int32_t companionType;
  bool startsTopUp;
};

// The body of both platform behaviours.
class FlippingPlatform : public virelon::behavior::ActorScript {
 public:
  using ScriptSelf = FlippingPlatform;
  FlippingPlatform(ActorPtr a, const FlipKind& kind) : ActorScript(std::move(a)), kind_(kind) {}

 private:
  const FlipKind& kind_;

 public:
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _StartTopUp, "Start Top Up?", kind_.startsTopUp)
  VIRELON_ATTR(bool, _Spinning, "Spinning?", false)
  VIRELON_ATTR(ActorPtr, _Spikes, "Spikes")

  void init() override {
    const char* face = _StartTopUp ? "1" : "2";
    actor->setAnimation(face);
    actor->setActorValue(kFacingUp, Value(_StartTopUp.get()));
    _Spikes = createRecycledActor(Value(getActorType(kind_.companionType)), core::toInt32(actor->getX()),
                                  core::toInt32(actor->getY()), 0);
    if (const ActorPtr spikes = _Spikes.get()) {
      spikes->setAnimation(face);
      spikes->disableActorDrawing();
    }
  }

 protected:
  // One turn, showing `whenUp` or `whenDown` by the face it starts from.
  void turn(const char* whenUp, const char* whenDown) {
    if (_Spinning) return;
    _Spinning = true;
    playSoundOnChannel(getSound(kTurnSound), kTurnChannel);
    const bool up = isTrue(actor->getActorValue(kFacingUp));
    actor->setAnimation(up ? whenUp : whenDown);
    showOnSpikes("3");
    runLater(kTurnMs, virelon::behavior::bindToScript(*this, [this, up](TimedTaskPtr) {
      const char* face = up ? "2" : "1";
      actor->setAnimation(face);
      actor->setActorValue(kFacingUp, Value(!up));
      showOnSpikes(face);
      _Spinning = false;
    }), actor);
  }

 private:
  void showOnSpikes(const char* animation) {
    if (const ActorPtr spikes = _Spikes.get()) spikes->setAnimation(animation);
  }
};

namespace {
constexpr FlipKind kFlipOnAnyHit{1257, true}, kFlipBySide{1263, false};
}  // namespace

// Turns on "Flip", whichever side was hit.
class Design_802_802_FlippingPlatformBehavior
    : public virelon::behavior::Frame<Design_802_802_FlippingPlatformBehavior, FlippingPlatform> {
 public:
  explicit Design_802_802_FlippingPlatformBehavior(ActorPtr a = nullptr) : Frame(std::move(a), kFlipOnAnyHit) {}
  VIRELON_EVENT(Flip)() { turn("flip1", "flip2"); }
};
VIRELON_REGISTER(Design_802_802_FlippingPlatformBehavior)

// Turns on "LeftHitFlip" or "RightHitFlip", its turning animation showing the side that was hit.
class Design_815_815_FlippingPlatformBehavior2
    : public virelon::behavior::Frame<Design_815_815_FlippingPlatformBehavior2, FlippingPlatform> {
 public:
  explicit Design_815_815_FlippingPlatformBehavior2(ActorPtr a = nullptr) : Frame(std::move(a), kFlipBySide) {}
  VIRELON_EVENT(LeftHitFlip)() { turn("FlipRight1", "FlipRight2"); }
  VIRELON_EVENT(RightHitFlip)() { turn("FlipLeft2", "FlipLeft1"); }
};
VIRELON_REGISTER(Design_815_815_FlippingPlatformBehavior2)

// On the character: while he dashes sideways, a side hit on a flipping platform turns it, and a
// side hit on a pushable box or cart pushes it away from him.
class Design_803_803_FlipPlatformVosk : public ActorBehavior<Design_803_803_FlipPlatformVosk> {
 public:
  using Frame::Frame;
  VIRELON_ACTOR_NAME()

  void init() override {
    onDashHit(TypeOrGroup(1255), [](const Collision& c, const ActorPtr& platform) {
      if (c.thisFromLeft || c.thisFromRight) platform->shout("_customEvent_Flip");
    });
    onDashHit(TypeOrGroup(1265), [](const Collision& c, const ActorPtr& platform) {
      // His left side touched means the platform's right side was hit.
      if (c.thisFromLeft) {
        platform->shout("_customEvent_RightHitFlip");
      } else if (c.thisFromRight) {
        platform->shout("_customEvent_LeftHitFlip");
      }
    });
    for (const int32_t pushable : {1267, 1273}) onDashHit(TypeOrGroup(pushable), push);
  }

 private:
  // A box touched on its left side goes right, and on its right side left; both when both.
  static void push(const Collision& c, const ActorPtr& box) {
    // Sent at every dash into a box: the texts are made once.
    static const std::string kSlideRight = "_customEvent_SlideRight", kSlideLeft = "_customEvent_SlideLeft";
    if (c.otherFromLeft) box->shout(kSlideRight);
    if (c.otherFromRight) box->shout(kSlideLeft);
  }

  template <class F>
  void onDashHit(TypeOrGroup target, F handle) {
    addCollisionListener(actor, [this, target, handle](std::shared_ptr<Collision> c, ListRef) {
      if (!enabled() || !c || !target.matches(*c) || !flagOf(actor, "DashingSideways")) return;
      if (const ActorPtr other = c->otherActor.lock()) handle(*c, other);
    });
  }
};
VIRELON_REGISTER(Design_803_803_FlipPlatformVosk)

}  // namespace scripts
