// Carries its actor around a fixed point at a constant angular speed. The radius and the start
// angle are where the actor stands when the behaviour starts; with "Point Away" the actor turns
// to face along the radius. With the level's debug overlay on, the circle and the radius are drawn.
#include <cmath>
#include <memory>
#include <numbers>

#include "core/Numbers.h"
#include "scripts/shared/DebugOverlay.h"
#include "scripts/shared/ScriptBase.h"
#include "virelon/graphics/G.h"

namespace scripts {

using virelon::graphics::G;

class Design_524_524_RotateAroundPoint : public ActorBehavior<Design_524_524_RotateAroundPoint> {
 public:
  using Frame::Frame;
  static constexpr double kDegToRad = 0.01745329251994278, kRadToDeg = 57.29577951308402;
  static constexpr double kFullTurn = 2 * std::numbers::pi;

  VIRELON_ACTOR_NAME()
  VIRELON_ATTR(double, _CenterX, "Center X", 0.0)
  VIRELON_ATTR(double, _CenterY, "Center Y", 0.0)
  VIRELON_ATTR(double, _DistanceX, "Distance X", 0.0)
  VIRELON_ATTR(double, _DistanceY, "Distance Y", 0.0)
  VIRELON_ATTR(double, _Direction, "Direction", 0.0)
  VIRELON_ATTR(double, _Distance, "Distance", 0.0)
  VIRELON_ATTR(double, _Speed, "Speed", 10.0)
  VIRELON_ATTR(double, _Facing, "Facing", 0.0)
  VIRELON_ATTR(bool, _PointAway, "Point Away", true)
  VIRELON_ATTR(double, _NewDistance, "New Distance", 0.0)
  VIRELON_ATTR(double, _DistanceThreshold, "Distance Threshold", 10.0)
  VIRELON_ATTR(double, _StepSeconds, "Step Seconds", 0.0)
  VIRELON_ATTR(bool, _FixedRadius, "Fixed Radius", true)

  void init() override {
    _StepSeconds = getStepSize() / 1000.0;
    measure();
    _Distance = std::sqrt(_DistanceX * _DistanceX + _DistanceY * _DistanceY);
    _Direction = std::atan2(_DistanceY.get(), _DistanceX.get());
    addWhenUpdatedListener(nullptr, [this](double, ListRef) {
      if (enabled()) onStep();
    });
    addWhenDrawingListener(nullptr, [this](std::shared_ptr<G> g, double, double) {
      if (enabled() && g) draw(*g);
    });
  }

 private:
  void measure() {
    _DistanceX = actor->getXCenter() - _CenterX;
    _DistanceY = actor->getYCenter() - _CenterY;
  }

  void onStep() {
    if (!_FixedRadius) {
      measure();
      _NewDistance = std::sqrt(_DistanceY * _DistanceY + _DistanceX * _DistanceX);
      if (std::abs(_NewDistance - _Distance) > _DistanceThreshold) {
        _Distance = _NewDistance.get();
        _Direction = std::atan2(_DistanceY.get(), _DistanceX.get());
      }
    }
    _Direction += _StepSeconds * _Speed * kDegToRad;
    _Direction -= core::toInt32(std::floor(_Direction / kFullTurn)) * kFullTurn;
    actor->setX(std::cos(_Direction) * _Distance + _CenterX - actor->getWidth() * 0.5);
    actor->setY(std::sin(_Direction) * _Distance + _CenterY - actor->getHeight() * 0.5);
    if (_PointAway) actor->setAngle((_Direction * kRadToDeg - _Facing) * kDegToRad);
  }

  // In scene coordinates as they stand: no camera offset is taken off.
  void draw(G& g) {
    if (!DebugOverlay::setUpPen(g)) return;
    g.drawCircle(_CenterX, _CenterY, _Distance);
    g.drawLine(_CenterX, _CenterY, actor->getXCenter(), actor->getYCenter());
  }
};

VIRELON_REGISTER(Design_524_524_RotateAroundPoint)

}  // namespace scripts
