// The dash controller's body and its four members.
#include "scripts/behaviors/VoskControls.h"

#include "core/Numbers.h"
#include "scripts/shared/ActorValues.h"
#include "scripts/shared/Common.h"

namespace scripts {

namespace {

using virelon::models::Collision;
using virelon::models::CollisionPtr;
using M = VoskMember;

// Ids of the game data the controller names.
constexpr int32_t kDashSound = 489, kDeathSound = 533, kCollapseSound = 562;
constexpr int32_t kEffectChannel = 1;
constexpr int32_t kDustType = 490, kSparkleType = 619, kBodyType = 495, kCoverType = 1226;
constexpr int32_t kSlideBoxType = 706, kLavaRockType = 1125, kHazardType = 531;
constexpr int32_t kKillGroup = 4, kSolidGroup = 5, kWaterGroup = 9;
constexpr uint32_t kBlack = 0;
// Gravity: the fall speed grows by this much per step while it is at most kMaxFallSpeed.
constexpr double kGravityStep = 0.5, kMaxFallSpeed = 21;
constexpr double kBouncePixels = 4, kBounceSeconds = 0.1, kEffectSpeed = 2;
constexpr double kNudgeDelayMs = 30, kRestartCountDelayMs = 300;

}  // namespace

// Keeps a reference to the row, not a copy, so the row must outlive the controller; the rows
// passed in at the end of this file have static storage. The attributes declared here exist just
// for members that have the aspect, and in the others OptionalAttr reads as zero or false and
// ignores writes.
VoskControls::VoskControls(ActorPtr a, const VoskMember& member) : ActorScript(std::move(a)), member_(member) {
  if (member_.cooldownAttribute) _DashCooldownTime.declare(this, "_DashCooldownTime", "Dash Cooldown Time", 0.23);
  if (member_.swims) {
    _WaterHit.declare(this, "_WaterHit", "Water Hit?", false);
    _WaterWasHit.declare(this, "_WaterWasHit", "Water Was Hit?", false);
  }
}

// Sets the starting facing, fills the type and group filters, then registers the listeners that
// drive the rest: contacts and keys change the flags, and onUpdate turns the flags into speed and
// pose. Listeners that depend on an aspect are registered under the same row flag as the filter
// they use, so the two conditions must change together.
void VoskControls::init() {
  const auto releaseDashControls = [] {
    simulateKeyRelease("Up");
    simulateKeyRelease("Left");
    simulateKeyRelease("Right");
  };
  switch (member_.init) {
    case M::Init::FacingFirst:
      _FacingRight = true;
      releaseDashControls();
      break;
    case M::Init::FacingOnly:
      _FacingRight = true;
      break;
    case M::Init::ReleasesFirst:
      releaseDashControls();
      _FacingRight = true;
      actor->setActorValue("Dashing Up", false);
      break;
  }

  solid_ = TypeOrGroup(kSolidGroup);
  kill_ = TypeOrGroup(kKillGroup);
  slideBox_ = TypeOrGroup(kSlideBoxType);
  if (member_.hazardListeners) {
    lavaRock_ = TypeOrGroup(kLavaRockType);
    hazard_ = TypeOrGroup(kHazardType);
  }
  if (member_.swims) water_ = TypeOrGroup(kWaterGroup);

  // Wraps a contact handler so that an empty event or a disabled behavior never reaches it. The
  // handler is captured by value because it is a temporary of init, while the listener runs long
  // after init has returned.
  const auto collisions = [this](auto handle) {
    addCollisionListener(actor, bound([this, handle](CollisionPtr c, ListRef) {
      if (c && enabled()) handle(*c);
    }));
  };
  addWhenUpdatedListener(nullptr, bound([this](double, ListRef) {
    if (enabled()) onUpdate();
  }));
  collisions([this](const Collision& c) {
    if (c.thisCollidedWithTile) onContact(c, Contact::Tile);
  });
  collisions([this](const Collision& c) {
    if (solid_.matches(c)) onContact(c, Contact::Solid);
  });
  // Members that poll held controls skip these listeners and start their dashes at the end of
  // onUpdate instead.
  if (member_.dashStart == M::DashStart::OnPress) {
    addKeyStateListener("Right", bound([this](bool pressed, bool, ListRef) { onSideKey(pressed, 1); }));
    addKeyStateListener("Left", bound([this](bool pressed, bool, ListRef) { onSideKey(pressed, -1); }));
    addKeyStateListener("Up", bound([this](bool pressed, bool, ListRef) {
      if (pressed && enabled() && !_WinDisable && !_CantDashUp) dashUp();
    }));
  }
  addKeyStateListener("Restart", bound([this](bool pressed, bool, ListRef) {
    // Ignoring presses during a transition keeps a second press from starting another reload or
    // counting another death.
    if (!enabled() || !pressed || isTransitioning()) return;
    reloadCurrentScene(createFadeOut(0.4, kBlack), createFadeIn(0.4, kBlack));
    // The 300 ms delay ends within the 0.4 s fade-out started above.
    if (member_.restartCounts) runLater(kRestartCountDelayMs, bound([](TimedTaskPtr) { countDeath(); }), actor);
  }));
  collisions([this](const Collision& c) {
    if (kill_.matches(c)) die(DeathTrigger::KillContact);
  });
  // A slide box counts as ground from below but does not go through this listener to onContact, so
  // here it causes no StopDash, bounce or nudge.
  collisions([this](const Collision& c) {
    if (slideBox_.matches(c) && c.thisFromBottom) _ActorHit = true;
  });
  if (member_.hazardListeners) {
    collisions([this](const Collision& c) {
      if (lavaRock_.matches(c)) actor->shout("_customEvent_Die");
    });
    collisions([this](const Collision& c) {
      if (hazard_.matches(c) && c.thisFromBottom) actor->shout("_customEvent_Die");
    });
  }
  if (member_.swims) {
    // Water ends a sideways dash but leaves an upward one running. The hit becomes visible through
    // swimming() once the next update has latched it.
    collisions([this](const Collision& c) {
      if (!water_.matches(c)) return;
      _WaterHit.set(true);
      _DashingSideways = false;
    });
  }
}

// ---- the step ------------------------------------------------------------------------------------

void VoskControls::onUpdate() {
  // This step's contacts were delivered before the update: latch them.
  _ActorWasHit = _ActorHit.get();
  // Cleared after the copy, so a contact has to be reported again before the next update; without
  // a new one, that update treats him as airborne.
  _ActorHit = false;
  _WaterWasHit.set(_WaterHit.get());
  _WaterHit.set(false);
  if (member_.publishesDashingSideways) actor->setActorValue("DashingSideways", _DashingSideways.get());

  // Ground contact ends both dashes and gives the upward dash back. Without it, and with no dash
  // running, he falls at the current fall speed and cannot dash up. During a dash neither branch
  // runs, so the speed set when the dash began is left alone.
  if (_ActorWasHit) {
    _DashingUp = false;
    _CantDashUp = false;
    _DashingSideways = false;
    showPose(swimming() ? Pose::Swimming : Pose::Standing);
    _FallingSpeed = 0.0;
  } else if (!_DashingSideways && !_DashingUp) {
    showPose(swimming() ? Pose::Swimming : Pose::Falling);
    actor->setYVelocity(_FallingSpeed);
    actor->setXVelocity(0);
    _CantDashUp = true;
    if (member_.publishesDashState) actor->setActorValue("Falling", true);
  }
  // Runs after the speed was applied, so it takes effect a step later. Landing sets 0, which
  // becomes 0.5 here, and the first step in the air falls at 0.5, the next at 1.0. The test comes
  // before the addition, so 21 still grows to 21.5, where it stays.
  if (_FallingSpeed <= kMaxFallSpeed) _FallingSpeed += kGravityStep;

  if (member_.dashStart == M::DashStart::OnPress) return;
  // Right before left: with both held, the right dash blocks the left one.
  if (isKeyDown("Right") && canDashSideways()) dashSideways(1);
  if (isKeyDown("Left") && canDashSideways()) dashSideways(-1);
  const bool up = isKeyDown("Up") || (member_.dashStart == M::DashStart::HeldOrSpace && isKeyDown("Space"));
  // Comes after the sideways checks on purpose: a sideways dash started in this step has set
  // _CantDashUp, so holding Up as well does not override it.
  if (up && !_WinDisable && !_CantDashUp) dashUp();
}

// Uses the latched water state, which is false for members without the water attributes, so the
// swimming test never blocks them.
bool VoskControls::canDashSideways() const {
  return !_WinDisable && !_DashingSideways && !_DashCooldown && !swimming();
}

// Takes dir as 1 for right and -1 for left.
void VoskControls::onSideKey(bool pressed, int dir) {
  if (!pressed || !enabled() || _WinDisable) return;
  // Turning round lifts the cooldown. Facing right after a bounce, a press of Left clears it and
  // dashes at once, while a press of Right still has to wait. This must precede dashSideways,
  // which overwrites the facing.
  if (_FacingRight != (dir > 0)) _DashCooldown = false;
  if (!_DashingSideways && !_DashCooldown) dashSideways(dir);
}

// Starts a dash in direction dir, 1 or -1, which also serves as the sign of the speed: at the
// default 21, a left dash sets -21. Callers check the cooldown and the other conditions first.
void VoskControls::dashSideways(int dir) {
  _DashingSideways = true;
  if (member_.publishesDashState) {
    actor->setActorValue("Dashing Up", false);
    actor->setActorValue("Falling", false);
  }
  // Set before showPose, which picks the left or right animation from it.
  _FacingRight = dir > 0;
  showPose(Pose::Dash);
  actor->setXVelocity(dir * _DashingSpeed);
  actor->setYVelocity(0);
  playSoundOnChannel(getSound(kDashSound), kEffectChannel);
  const double x = actor->getX(), y = actor->getY();
  // Dust behind him, drifting the other way.
  createEffect(kDustType, x + (dir > 0 ? 8 : 24), y + 20, BACK, -dir * kEffectSpeed, 0);
  _CantDashUp = true;
  if (member_.golden && golden()) sparkles(y + 8, -dir * kEffectSpeed, 0);
}

void VoskControls::dashUp() {
  _CantDashUp = true;
  if (member_.publishesDashState) {
    actor->setActorValue("Dashing Up", true);
    actor->setActorValue("Falling", false);
  }
  showPose(Pose::DashUp);
  actor->setXVelocity(0);
  actor->setYVelocity(-_DashingSpeed);
  // Keeps onUpdate out of its falling branch, which would replace the upward speed on the next
  // step. A tile or solid contact from any side clears it, and so does a latched ground hit.
  _DashingUp = true;
  _DashingSideways = false;
  playSoundOnChannel(getSound(kDashSound), kEffectChannel);
  const double x = actor->getX(), y = actor->getY();
  createEffect(kDustType, x + 16, y + 32, BACK, 0, kEffectSpeed);
  if (member_.golden && golden()) sparkles(y + 32, 0, -kEffectSpeed);
}

// Two golden sparkles in the box from (x + 8, yLow) to (x + 40, y + height).
void VoskControls::sparkles(double yLow, double vx, double vy) {
  const double x = actor->getX(), y = actor->getY(), h = actor->getHeight();
  for (int i = 0; i < 2; ++i) {
    const int32_t sx = randomInt(core::toInt32(x + 8), core::toInt32(x + 40));
    const int32_t sy = randomInt(core::toInt32(yLow), core::toInt32(y + h));
    createEffect(kSparkleType, sx, sy, FRONT, vx, vy);
  }
}

// Creates an actor and gives it a starting speed. The new actor is fetched through
// getLastCreatedActor, so nothing else may be created in between. A speed of 0 is not written,
// which leaves that component as the actor came.
void VoskControls::createEffect(int32_t typeID, double x, double y, int32_t layerOrder, double vx, double vy) {
  createRecycledActor(core::Value(getActorType(typeID)), x, y, layerOrder);
  const ActorPtr effect = getLastCreatedActor();
  if (!effect) return;
  if (vx != 0) effect->setXVelocity(vx);
  if (vy != 0) effect->setYVelocity(vy);
}

void VoskControls::showPose(Pose pose) {
  const char* name = "Idle";
  switch (pose) {
    case Pose::Standing: name = "Idle"; break;
    case Pose::Swimming: name = "Swim"; break;
    case Pose::Falling: name = "Fall"; break;
    case Pose::Dash: name = "Dash"; break;
    case Pose::DashUp: name = "Dash Up"; break;
  }
  // Builds the name from pose, side and skin: an upward dash facing left with the golden skin
  // gives "Dash Up LG". The actor needs an animation for each combination a member can reach.
  std::string animation = std::string(name) + (_FacingRight ? " R" : " L");
  if (member_.golden && golden()) animation += "G";
  actor->setAnimation(animation);
}

// Checks the type before comparing, so a skin attribute that holds no number counts as not golden.
bool VoskControls::golden() {
  const core::Value skin = getGameAttribute("Player Skin");
  return skin.isNumber() && skin.asFloat() == kGoldenSkin;
}

// ---- contacts ------------------------------------------------------------------------------------

void VoskControls::onContact(const Collision& c, Contact kind) {
  _DashingUp = false;
  if (member_.publishesDashState) actor->setActorValue("Dashing Up", false);
  if (c.thisFromBottom) {
    _ActorHit = true;
    // Must come before the "Falling" check below. A landing clears the value and goes on to reset
    // the fall speed, while a side contact in mid-fall still finds it set and returns there,
    // without a bounce or nudge.
    if (member_.publishesDashState) actor->setActorValue("Falling", false);
    const bool stop = member_.stopDashFromBelow == M::StopDashFromBelow::Always ||
                      (member_.stopDashFromBelow == M::StopDashFromBelow::WhileDashing && _DashingSideways);
    // The message is sent on every landing: its text is made once.
    static const std::string kStopDash = "_customEvent_StopDash";
    if (stop) actor->shout(kStopDash);
  }
  // Falling onto something is a landing, not a wall: the rest is for dashes and walls.
  if (member_.publishesDashState && flagOf(actor, "Falling")) return;
  // The push is away from the side that was hit: a wall on his left moves him by +4, one on his
  // right by -4. A dash touched from above or below alone ends without a bounce here.
  if (_DashingSideways) {
    if (c.thisFromLeft) {
      bounce(kBouncePixels);
    } else if (c.thisFromRight) {
      bounce(-kBouncePixels);
    }
  } else if (c.thisFromLeft || c.thisFromRight) {
    if (kind == Contact::Tile && member_.swims && swimming()) {
      actor->setXVelocity(0);
    } else {
      nudge(kind == Contact::Tile ? member_.tileNudge : member_.solidNudge, c.thisFromLeft);
    }
  }
  // Cleared after the branches above, which need to know whether he was dashing. With the fall
  // speed at 0, he starts the next fall from rest.
  _DashingSideways = false;
  _FallingSpeed = 0.0;
}

void VoskControls::_customEvent_StopDash() {
  _DashingUp = false;
  if (member_.publishesDashState) actor->setActorValue("Dashing Up", false);
  // With no sideways dash left to stop, the event causes no second bounce or cooldown and leaves
  // the fall speed alone.
  if (!_DashingSideways) return;
  // Back against the direction of the dash.
  bounce(_FacingRight ? -kBouncePixels : kBouncePixels);
  _DashingSideways = false;
  _FallingSpeed = 0.0;
}

// Slides him dx pixels over 0.1 s and blocks sideways dashes until the timer ends. The cooldown
// thus follows a bounce, not the start of a dash.
void VoskControls::bounce(double dx) {
  actor->moveBy(dx, 0, kBounceSeconds, Easing::linear());
  _DashCooldown = true;
  runLater(cooldownMs(), bound([this](TimedTaskPtr) { _DashCooldown = false; }), actor);
}

// The attribute is in seconds and the fixed value in milliseconds: 0.23 gives 230. It is read at
// each bounce, so a changed attribute applies from the next one.
double VoskControls::cooldownMs() const {
  return member_.cooldownAttribute ? _DashCooldownTime.get() * 1000 : member_.fixedCooldownMs;
}

// Pushes him a few pixels off a wall he slid into, a moment later.
void VoskControls::nudge(int32_t n, bool fromLeft) {
  if (n == 0) return;
  const double dx = fromLeft ? n : -n;
  // The position is read when the task runs, not when it is scheduled, so movement during the 30
  // ms is kept. With n = 3 and a wall on his right, dx is -3.
  runLater(kNudgeDelayMs, bound([this, dx](TimedTaskPtr) { actor->setX(actor->getX() + dx, true, true); }), actor);
}

// ---- death and restart ---------------------------------------------------------------------------

void VoskControls::_customEvent_Die() { die(DeathTrigger::DieEvent); }

// Common end for the Die event and the kill group. The _Dead flag and the transition check let one
// death through, even if several contacts report it.
void VoskControls::die(DeathTrigger trigger) {
  if (isTransitioning() || _Dead) return;
  if (member_.coverDeath && _WinDisable) return;
  _Dead = true;
  // Decides just when the death is counted, never whether: a kill contact without the cover counts
  // at the very end, other deaths before the body is left.
  const bool countLast = !member_.coverDeath && trigger == DeathTrigger::KillContact;
  if (!countLast) countDeath();
  // Has to run before recycleActor, as it reads his position and facing.
  leaveBody();
  if (member_.coverDeath) {
    stopShakingScreen();
    startShakingScreen(0.02, 0.3);
    // The cover's own script announces the change and reloads the level.
    createRecycledActor(core::Value(getActorType(kCoverType)), 0, 0, FRONT);
  } else {
    startShakingScreen(0.02, 0.3);
    reloadCurrentScene(createFadeOut(0.8, kBlack), createFadeIn(0.5, kBlack));
  }
  playSoundOnChannel(getSound(kDeathSound), kEffectChannel);
  recycleActor(actor);
  // Possible after the actor was recycled because countDeath is static and touches nothing but the
  // game attribute.
  if (countLast) countDeath();
}

// Differs from die in that a won level does not spare him, and members with the cover death reload
// directly here too.
void VoskControls::_customEvent_CollapseDie() {
  if (isTransitioning() || _Dead) return;
  _Dead = true;
  countDeath();
  leaveBody();
  startShakingScreen(0.016, 1.2);
  reloadCurrentScene(createFadeOut(1.3, kBlack), createFadeIn(0.5, kBlack));
  playSoundOnChannel(getSound(kCollapseSound), kEffectChannel);
  recycleActor(actor);
}

// The spinning body left where he died, facing his way.
void VoskControls::leaveBody() {
  createRecycledActor(core::Value(getActorType(kBodyType)), actor->getX(), actor->getY(), FRONT);
  const ActorPtr body = getLastCreatedActor();
  if (!body) return;
  body->setAnimation(_FacingRight ? "R" : "L");
  // Turns the body by a random angle of up to 90 degrees either way over 2 s.
  body->spinBy(randomInt(-90, 90), 2, Easing::linear());
}

void VoskControls::countDeath() {
  const core::Value count = getGameAttribute("Death Counter");
  // Keeps the counter an integer while it can: 41 becomes 42. INT32_MAX is excluded because adding
  // 1 would overflow, so it takes the numberOf path together with values that are not integers.
  if (const int32_t* n = count.getIfInt(); n != nullptr && *n < INT32_MAX) {
    setGameAttribute("Death Counter", core::Value(*n + 1));
  } else {
    setGameAttribute("Death Counter", core::Value(numberOf(count) + 1));
  }
}

// ---- the members ---------------------------------------------------------------------------------

namespace {

using I = M::Init;
using D = M::DashStart;
using S = M::StopDashFromBelow;

// One row per aspect, one column per member.
//                                            230             496            498               697
constexpr I kInit[] =                        {I::FacingFirst, I::FacingOnly, I::ReleasesFirst, I::ReleasesFirst};
constexpr D kDashStart[] =                   {D::OnPress,     D::Held,       D::Held,          D::HeldOrSpace};
constexpr bool kCooldownAttribute[] =        {false,          true,          true,             true};
// The zeros are not used: those members take their cooldown from the attribute.
constexpr double kFixedCooldownMs[] =        {200,            0,             0,                0};
constexpr bool kTurnClearsCooldown[] =       {true,           false,         false,            false};
constexpr bool kSwims[] =                    {false,          false,         true,             true};
constexpr bool kPublishesDashState[] =       {false,          false,         true,             true};
constexpr bool kPublishesDashingSideways[] = {false,          false,         false,            true};
constexpr bool kGolden[] =                   {false,          false,         false,            true};
// Never means that a floor contact ends a dash without the StopDash bounce; WhileDashing limits
// the shout to landings during a sideways dash.
constexpr S kStopDashFromBelow[] =           {S::Always,      S::Never,      S::WhileDashing,  S::WhileDashing};
constexpr int32_t kTileNudge[] =             {2,              2,             2,                0};
constexpr int32_t kSolidNudge[] =            {2,              3,             3,                0};
constexpr bool kHazardListeners[] =          {false,          false,         false,            true};
constexpr bool kCoverDeath[] =               {false,          false,         false,            true};
constexpr bool kRestartCounts[] =            {false,          false,         false,            true};

// Gathers one column into a VoskMember. The values are matched by position, so their order must
// follow the fields of the struct; two swapped bool rows would still compile. A new aspect needs a
// field, a row and an entry here.
constexpr VoskMember column(int i) {
  return {kInit[i],         kDashStart[i],         kCooldownAttribute[i],  kFixedCooldownMs[i],
          kTurnClearsCooldown[i], kSwims[i],       kPublishesDashState[i], kPublishesDashingSideways[i],
          kGolden[i],       kStopDashFromBelow[i], kTileNudge[i],          kSolidNudge[i],
          kHazardListeners[i], kCoverDeath[i],     kRestartCounts[i]};
}
// These objects must stay at namespace scope, since each controller holds a reference to its row
// for its whole life.
constexpr VoskMember k230 = column(0), k496 = column(1), k498 = column(2), k697 = column(3);

}  // namespace

// Defines and registers one member class, which adds nothing but its row to the shared body. The
// actor defaults to null, so a member can be constructed without one.
#define VOSK_CONTROLS_MEMBER(Name, row)                                                   \
  class Name : public virelon::behavior::Frame<Name, VoskControls> {                      \
   public:                                                                               \
    explicit Name(ActorPtr a = nullptr) : Frame(std::move(a), row) {}                     \
  };                                                                                     \
  VIRELON_REGISTER(Name)

VOSK_CONTROLS_MEMBER(Design_230_230_VoskControls, k230)
VOSK_CONTROLS_MEMBER(Design_496_496_VoskControls2, k496)
VOSK_CONTROLS_MEMBER(Design_498_498_VoskControls3Swimming, k498)
VOSK_CONTROLS_MEMBER(Design_697_697_VoskControls4Swimming, k697)

#undef VOSK_CONTROLS_MEMBER

}  // namespace scripts
