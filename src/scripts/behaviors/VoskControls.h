#pragma once
// The character's dash controller: one body for the four controller classes the levels use.
//
// Vosk does not walk. Held (or, in the oldest member, pressed) controls start fixed-speed dashes
// right, left or up; between dashes he falls under the controller's own gravity; touching water
// makes him swim (swimming poses, no sideways dashes); tiles and solid objects end dashes, with a
// small bounce off walls and a cooldown before the next sideways dash. The controller also kills
// him (hazards, the kill group, the "Die" and "CollapseDie" events) and restarts the level on
// "Restart". What sets the members apart is one row of VoskMember each.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scripts/shared/Collisions.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/models/actor/Collision.h"

namespace scripts {

// One member of the controller family.
struct VoskMember {
  // How init starts: the facing first, then the simulated releases of the dash controls; the facing
  // only; or the releases first, then the facing and the "Dashing Up" value.
  enum class Init { FacingFirst, FacingOnly, ReleasesFirst };
  // Where dashes start: key-state listeners (one dash per press) or the update polling held controls.
  enum class DashStart { OnPress, Held, HeldOrSpace };
  // When a contact from below shouts StopDash to the character.
  enum class StopDashFromBelow { Always, Never, WhileDashing };

  Init init;
  DashStart dashStart;
  // "Dash Cooldown Time" is an attribute; otherwise the cooldown lasts fixedCooldownMs.
  bool cooldownAttribute;
  double fixedCooldownMs;
  // A press of the direction he does not face clears the cooldown first.
  bool turnClearsCooldown;
  // Water: the water attributes and listener, the swimming poses, no sideways dash while
  // swimming, and a side contact with a tile in water stopping him.
  bool swims;
  // The "Dashing Up" and "Falling" actor values, and the "Falling" gate of the contact listeners.
  bool publishesDashState;
  // The "DashingSideways" actor value, every step.
  bool publishesDashingSideways;
  bool golden;
  StopDashFromBelow stopDashFromBelow;
  // Wall nudges (pixels, 0 for none) after a side contact while not dashing sideways.
  int32_t tileNudge;
  int32_t solidNudge;
  // Listeners of the lava rock (any side) and the hazard type (from below), both shouting Die.
  bool hazardListeners;
  // Death through the cover actor: a won level spares him, the shake restarts, the cover reloads.
  bool coverDeath;
  // A restart counts as a death, 300 ms after the press.
  bool restartCounts;
};

// The body every member class derives from (through the script frame).
class VoskControls : public virelon::behavior::ActorScript {
 public:
  using ScriptSelf = VoskControls;
  VoskControls(ActorPtr actor, const VoskMember& member);

  void init() override;

  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(bool, _ActorHit, "Actor Hit?", false)
  VIRELON_ATTR(bool, _ActorWasHit, "Bottom Hit?", false)
  VIRELON_ATTR(bool, _FacingRight, "Facing Right?", true)
  VIRELON_ATTR(bool, _DashingSideways, "Dashing Sideways", false)
  VIRELON_ATTR(bool, _DashingUp, "Dashing Up", false)
  VIRELON_ATTR(double, _DashingSpeed, "Dashing Sideways Speed", 21.0)
  VIRELON_ATTR(double, _DashingUpSpeed, "Dashing Up Speed", 21.0)
  VIRELON_ATTR(double, _FallingSpeed, "Falling Speed", 1.0)
  VIRELON_ATTR(bool, _CantDashUp, "Can't Dash Up", false)
  VIRELON_ATTR(bool, _DashingRight, "Dashing Right", false)
  VIRELON_ATTR(bool, _DashingLeft, "Dashing Left", false)
  VIRELON_ATTR(bool, _Dead, "Dead?", false)
  VIRELON_ATTR(bool, _DashCooldown, "Dash Cooldown", false)
  VIRELON_ATTR(bool, _WinDisable, "Win Disable", false)

  VIRELON_EVENT(StopDash)();
  VIRELON_EVENT(Left)() { _FacingRight = false; }
  VIRELON_EVENT(Win)() { _WinDisable = true; }
  VIRELON_EVENT(Die)();
  VIRELON_EVENT(CollapseDie)();

  const VoskMember& member() const { return member_; }

 private:
  // An attribute only some members have; reads its default type's zero where it is missing.
  template <class T>
  class OptionalAttr {
   public:
    void declare(Script* owner, std::string_view field, const char* display, T init) {
      attr_.emplace(owner, field, display, init);
    }
    bool present() const { return attr_.has_value(); }
    T get() const { return attr_ ? attr_->get() : T{}; }
    void set(T v) {
      if (attr_) *attr_ = v;
    }

   private:
    std::optional<virelon::behavior::Attr<T>> attr_;
  };

  enum class Contact { Tile, Solid };
  enum class Pose { Standing, Swimming, Falling, Dash, DashUp };
  enum class DeathTrigger { DieEvent, KillContact };

  template <class F>
  core::Value bound(F f) const {
    return virelon::behavior::bindToScript(*this, std::move(f));
  }

  void onUpdate();
  void onContact(const virelon::models::Collision& c, Contact kind);
  void onSideKey(bool pressed, int dir);
  void dashSideways(int dir);
  void dashUp();
  bool canDashSideways() const;
  void bounce(double dx);
  void nudge(int32_t n, bool fromLeft);
  void die(DeathTrigger trigger);
  void leaveBody();
  void createEffect(int32_t typeID, double x, double y, int32_t layerOrder, double vx, double vy);
  void sparkles(double yLow, double vx, double vy);
  void showPose(Pose pose);
  double cooldownMs() const;
  bool swimming() const { return _WaterWasHit.get(); }
  static bool golden();
  static void countDeath();

  const VoskMember& member_;
  OptionalAttr<double> _DashCooldownTime;
  OptionalAttr<bool> _WaterHit;
  OptionalAttr<bool> _WaterWasHit;
  // What the contact listeners look for.
  TypeOrGroup solid_, kill_, slideBox_, lavaRock_, hazard_, water_;
};

}  // namespace scripts
