// Exploding on death: when its actor dies or is recycled, the behaviour bursts it into fragments
// that fly out from its centre in random whole-degree directions, at random speeds and spins, and
// centres an explosion actor on it. Both classes are this one body under two names.
#include <cmath>
#include <memory>

#include "core/Numbers.h"
#include "scripts/shared/ActorEvents.h"
#include "virelon/models/actor/ActorType.h"

namespace scripts {

namespace {

// The kill listener is the way into explode(), which places the fragments first and the explosion
// after them, each optional and each measured from the dying actor's centre. This factor serves
// both the trigonometry and the spin, while the launch direction stays in degrees.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Since the base class depends on Self, its members are reached through this-> or they would not
// be found.
template <class Self>
class ExplodeOnDeath : public ActorEvents<Self> {
 public:
  using ScriptSelf = ExplodeOnDeath;
  using ActorEvents<Self>::ActorEvents;
  using TypeRef = std::shared_ptr<virelon::models::ActorType>;
  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _MaximumSpeed, "Maximum Speed", 10.0)
  VIRELON_ATTR(TypeRef, _FragmentActorType, "Fragment Actor Type")
  VIRELON_ATTR(double, _NumberofFragments, "Number of Fragments", 5.0)
  VIRELON_ATTR(double, _MaximumTurningSpeed, "Maximum Turning Speed", 360.0)
  VIRELON_ATTR(double, _MinimumSpeed, "Minimum Speed", 5.0)
  VIRELON_ATTR(double, _Offset, "Offset", 0.0)
  VIRELON_ATTR(double, _Direction, "Direction", 0.0)
  VIRELON_ATTR(TypeRef, _ExplosionActorType, "Explosion Actor Type")

  void init() override {
    this->addWhenKilledListener(this->actor, [this](ListRef) {
      if (this->enabled()) explode();
    });
  }

 private:
  using Script = virelon::behavior::Script;

  void explode() {
    const ActorPtr& dying = this->actor;
    if (_FragmentActorType.get()) {
      // A count of zero or less makes no fragments, and the explosion below still appears.
      const int32_t n = core::toInt32(_NumberofFragments);
      for (int32_t i = 0; i < n; ++i) {
        // Created at the origin and moved afterwards, because centring needs the new actor's own
        // width and height.
        const ActorPtr f = Script::createRecycledActor(Value(_FragmentActorType.get()), 0, 0, FRONT);
        if (!f) continue;
        _Direction = Script::randomInt(0, 360);
        const double angle = _Direction * kRadiansPerDegree;
        // The offset pushes the fragment out along its flight direction: at 90 degrees with an
        // offset of 20 it starts 20 pixels below the centre.
        f->setX(dying->getXCenter() - f->getWidth() * 0.5 + std::cos(angle) * _Offset);
        f->setY(dying->getYCenter() - f->getHeight() * 0.5 + std::sin(angle) * _Offset);
        // "Maximum Speed" scales the random part added to the minimum: with the defaults, a random
        // value of 0.8 gives 5 + 8 = 13.
        f->setVelocity(_Direction, _MinimumSpeed + Script::randomFloat() * _MaximumSpeed);
        const double r = Script::randomFloat();
        // Maps 0 to 1 onto a spin in either direction: 0.25 with a maximum of 360 gives -180
        // degrees, passed on in radians.
        f->setAngularVelocity((2 * r * _MaximumTurningSpeed - _MaximumTurningSpeed) * kRadiansPerDegree);
      }
    }
    if (_ExplosionActorType.get()) {
      if (const ActorPtr e = Script::createRecycledActor(Value(_ExplosionActorType.get()), 0, 0, FRONT)) {
        e->setX(dying->getXCenter() - e->getWidth() * 0.5);
        e->setY(dying->getYCenter() - e->getHeight() * 0.5);
      }
    }
  }
};

}  // namespace

// Each name becomes a class of its own, since the shared body takes that class as Self.
#define EXPLODE_ON_DEATH(Name)                  \
  class Name : public ExplodeOnDeath<Name> {    \
   public:                                      \
    using ExplodeOnDeath::ExplodeOnDeath;       \
  };                                            \
  VIRELON_REGISTER(Name)

EXPLODE_ON_DEATH(Design_271_271_ExplodeOnDeath)
EXPLODE_ON_DEATH(Design_650_650_ExplodeOnDeath2)

#undef EXPLODE_ON_DEATH

}  // namespace scripts
