// Actor: position, motion, rotation and the tweened changes. Without a body (simple and minimal
// physics, and a normal-physics actor whose body the physics world has not made) the state is the
// actor's own, in pixels and degrees.
#include <cmath>
#include <numbers>

#include "core/Numbers.h"
#include "virelon/Engine.h"
#include "virelon/models/actor/Actor.h"

namespace virelon::models {
namespace {

constexpr double kDegToRad = 0.01745329251994278;
constexpr double kRadToDeg = 57.29577951308402;

int32_t msOf(double seconds) { return core::toInt32(seconds * 1000); }

}  // namespace

double Actor::getX(bool round) const {
  const double value = realX - std::floor(cacheWidth / 2) - currOffset.x;
  return round ? std::floor(value + 0.5) : value;
}

double Actor::getY(bool round) const {
  const double value = realY - std::floor(cacheHeight / 2) - currOffset.y;
  return round ? std::floor(value + 0.5) : value;
}

double Actor::getXCenter() const { return realX - currOffset.x; }
double Actor::getYCenter() const { return realY - currOffset.y; }

double Actor::getScreenX() const { return isHUD ? getX() : getX() - Engine::cameraX / Engine::SCALE; }
double Actor::getScreenY() const { return isHUD ? getY() : getY() - Engine::cameraY / Engine::SCALE; }

void Actor::setScreenX(double x) { setX(isHUD ? x : x + Engine::cameraX / Engine::SCALE); }
void Actor::setScreenY(double y) { setY(isHUD ? y : y + Engine::cameraY / Engine::SCALE); }

double Actor::getPhysicsWidth() const { return cacheWidth / Engine::physicsScale; }
double Actor::getPhysicsHeight() const { return cacheHeight / Engine::physicsScale; }

void Actor::setX(double x, bool resetSpeed, bool noCollision) { setXY(x, getY(false), resetSpeed, noCollision); }
void Actor::setY(double y, bool resetSpeed, bool noCollision) { setXY(getX(false), y, resetSpeed, noCollision); }

void Actor::setXY(double x, double y, bool, bool noCollision) {
  const double ox = std::floor(cacheWidth / 2) + x + currOffset.x;
  const double oy = std::floor(cacheHeight / 2) + y + currOffset.y;
  if (physicsMode == kSimplePhysics) {
    const bool collide = !noCollision && continuousCollision && groupsToCollideWith;
    moveActorBy(ox - realX, oy - realY, collide ? &*groupsToCollideWith : nullptr);
  } else {
    // Minimal physics, and normal physics until its body exists (the body then holds the
    // position and resetSpeed stops it).
    resetReal(ox, oy);
  }
  updateMatrix = true;
  if (snapOnSet) {
    drawX = realX;
    drawY = realY;
  }
}

void Actor::setLocation(double x, double y) {
  realX = x;
  realY = y;
  setXY(x, y, false, true);
}

void Actor::resetReal(double x, double y) {
  realX = x;
  realY = y;
  colX = x - std::floor(cacheWidth / 2) - currOffset.x;
  colY = y - std::floor(cacheHeight / 2) - currOffset.y;
}

void Actor::follow(const Actor* other) {
  if (other == nullptr) return;
  moveActorBy(other->getXCenter() - realX, other->getYCenter() - realY);
}

void Actor::followWithOffset(const Actor* other, int32_t dx, int32_t dy) {
  if (other == nullptr) return;
  moveActorBy(other->getXCenter() + dx - realX, other->getYCenter() + dy - realY);
}

void Actor::setVelocity(double angleDegrees, double speed) {
  const double a = angleDegrees * std::numbers::pi / 180;
  setXVelocity(std::cos(a) * speed);
  setYVelocity(std::sin(a) * speed);
}

void Actor::accelerate(double angleDegrees, double magnitude) {
  const double a = angleDegrees * std::numbers::pi / 180;
  setXVelocity(std::cos(a) * magnitude + getXVelocity());
  setYVelocity(std::sin(a) * magnitude + getYVelocity());
}

void Actor::applyImpulse(double dirX, double dirY, double magnitude) {
  const double length = std::sqrt(dirX * dirX + dirY * dirY);
  if (length == 0) return;
  accelerateX(magnitude * dirX / length);
  accelerateY(magnitude * dirY / length);
}

void Actor::push(double dirX, double dirY, double magnitude) { applyImpulse(dirX, dirY, magnitude * 0.01); }

double Actor::getAngle() const { return realAngle * std::numbers::pi / 180; }

void Actor::setAngle(double angle, bool inRadians) {
  realAngle = inRadians ? angle * 180 / std::numbers::pi : angle;
  updateMatrix = true;
}

void Actor::rotate(double angle, bool inRadians) { realAngle += inRadians ? angle * 180 / std::numbers::pi : angle; }

double Actor::getAngularVelocity() const { return rSpeed * std::numbers::pi / 180; }
void Actor::setAngularVelocity(double w) { rSpeed = w * 180 / std::numbers::pi; }
void Actor::changeAngularVelocity(double dw) { rSpeed += dw * 180 / std::numbers::pi; }

void Actor::applyTorque(double torque) {
  if (!fixedRotation) rSpeed -= torque;
}

void Actor::makeAlwaysSimulate(bool) {
  // The body's always-active and active flags follow with the physics integration.
  alwaysSimulate = true;
}

void Actor::makeSometimesSimulate(bool) { alwaysSimulate = false; }

void Actor::setOriginPoint(int32_t x, int32_t y) {
  double px = realX, py = realY;  // pixels here; the body keeps physics units
  const platform::Point oldOffset = currOffset;
  const double a = realAngle * kDegToRad;
  const int32_t deg = core::toInt32(a * kRadToDeg);
  const int32_t nx = core::toInt32(x - cacheWidth * 0.5), ny = core::toInt32(y - cacheHeight * 0.5);
  if (deg != 0 && (core::toInt32(currOffset.x) != nx || core::toInt32(currOffset.y) != ny)) {
    const double r1 = std::hypot(currOffset.x, currOffset.y), b1 = a + std::atan2(-currOffset.y, -currOffset.x);
    const double r2 = std::hypot(nx, ny), b2 = a + std::atan2(-ny, -nx);
    const double m = std::floor(r1 * std::cos(b1) + currOrigin.x + 0.5);
    const double p = std::floor(r1 * std::sin(b1) + currOrigin.y + 0.5);
    const double r = std::floor(r2 * std::cos(b2) + x + 0.5);
    const double u = std::floor(r2 * std::sin(b2) + y + 0.5);
    px += m - r;
    py += p - u;
  }
  currOrigin = {double(x), double(y)};
  currOffset = {double(nx), double(ny)};
  px += nx - oldOffset.x;
  py += ny - oldOffset.y;
  realX = px;
  realY = py;
  resetOrigin = true;
}

void Actor::moveTo(double x, double y, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    setXY(x, y);
    return;
  }
  tweenProps.xy->tween(getX(false), x, getY(false), y, std::move(easing), msOf(duration));
}

void Actor::moveBy(double dx, double dy, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  moveTo(getX(false) + dx, getY(false) + dy, duration, std::move(easing));
}

void Actor::spinTo(double angle, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    setAngle(angle, false);
    return;
  }
  tweenProps.angle->tween(realAngle, angle, std::move(easing), msOf(duration));
}

void Actor::spinBy(double dAngle, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  spinTo(realAngle + dAngle, duration, std::move(easing));
}

void Actor::fadeTo(double value, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    setAlpha(value);
    return;
  }
  tweenProps.alpha->tween(alpha(), value, std::move(easing), msOf(duration));
}

void Actor::growTo(double scaleX, double scaleY, double duration,
                   std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    realScaleX = scaleX;
    realScaleY = scaleY;
    return;
  }
  tweenProps.realScaleXY->tween(realScaleX, scaleX, realScaleY, scaleY, std::move(easing), msOf(duration));
}

}  // namespace virelon::models
