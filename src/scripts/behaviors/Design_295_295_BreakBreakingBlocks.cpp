// On the character: tells the breakable blocks he touches, from any side, to "Break", and a
// sinking platform he stands or lands on to "Sink". What breaking and sinking do is the
// receivers' business. The five attributes mirror the dash controller's and are only stored.
#include <cstdint>

#include "scripts/shared/ActorEvents.h"
#include "scripts/shared/Collisions.h"

namespace scripts {

class Design_295_295_BreakBreakingBlocks : public ActorEvents<Design_295_295_BreakBreakingBlocks> {
 public:
  using ActorEvents::ActorEvents;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _FallingSpeed, "Falling Speed", 1.0)
  VIRELON_ATTR(bool, _WaterWasHit, "Water Was Hit?", false)
  VIRELON_ATTR(bool, _DashingUp, "Dashing Up", false)
  VIRELON_ATTR(bool, _CantDashUp, "Can't Dash Up", false)
  VIRELON_ATTR(bool, _DashingSideways, "Dashing Sideways", false)

  void init() override {
    for (const Receiver& r : kReceivers) {
      onCollision([r, match = TypeOrGroup(r.type)](Collision& c) {
        if (!match.matches(c) || (r.onlyFromBelow && !c.thisFromBottom)) return;
        send(c.otherActor.lock(), r.event);
      });
    }
  }

 private:
  struct Receiver {
    int32_t type;
    bool onlyFromBelow;  // the character touched on his bottom side
    const char* event;
  };
  // One listener per row, registered in this order.
  static constexpr Receiver kReceivers[] = {
      {516, false, "Break"},  {522, false, "Break"},  {534, false, "Break"},
      {538, false, "Break"},  {536, false, "Break"},  {1022, true, "Sink"},
      {1041, false, "Break"}, {1053, false, "Break"}, {1055, false, "Break"},
  };
};
VIRELON_REGISTER(Design_295_295_BreakBreakingBlocks)

}  // namespace scripts
