// Actor: position, motion, rotation and the tweened changes. Without a body (simple and minimal
// physics, and a normal-physics actor whose body the physics world has not made) the state is the
// actor's own, in pixels and degrees.
#include <cmath>
#include <numbers>

#include "core/Numbers.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/physics/PhysicsWorld.h"
#include "virelon/utils/Utils.h"

namespace virelon::models {
namespace {

// Tweens take whole milliseconds while the callers here speak in seconds, so a duration of 0.25 is
// passed on as 250.
int32_t msOf(double seconds) { return core::toInt32(seconds * 1000); }

}  // namespace

// Gives the left edge. realX and a normal body's position mark the origin point, so half the width
// and the origin's offset come off: realX 26, half width 16 and offset 0 give 10. setXY() does the
// reverse.
double Actor::getX(bool round) const {
  double value;
  if (hasBody() && (isRegion || isTerrainRegion)) {
    value = bodyX() - cacheWidth * 0.5;  // a region's body sits at its centre
  } else {
    value = (hasBody() ? bodyX() : realX) - halfWidth() - currOffset.x;
  }
  // Halves round towards positive infinity, so 2.5 becomes 3 and -2.5 becomes -2; std::round would
  // send the second to -3.
  return round ? std::floor(value + 0.5) : value;
}

double Actor::getY(bool round) const {
  double value;
  if (hasBody() && (isRegion || isTerrainRegion)) {
    value = bodyY() - cacheHeight * 0.5;
  } else {
    value = (hasBody() ? bodyY() : realY) - halfHeight() - currOffset.y;
  }
  return round ? std::floor(value + 0.5) : value;
}

double Actor::getXCenter() const {
  // Uses the body's centre of mass, which need not be its position, and rounds to a whole pixel.
  // The bodiless result keeps its fraction.
  if (hasBody()) return std::floor(double(body->GetWorldCenter().x) * EngineState::physicsScale - currOffset.x + 0.5);
  return realX - currOffset.x;
}
double Actor::getYCenter() const {
  if (hasBody()) return std::floor(double(body->GetWorldCenter().y) * EngineState::physicsScale - currOffset.y + 0.5);
  return realY - currOffset.y;
}

// The camera position is in scaled pixels and is brought back to actor pixels first: cameraX 200
// at SCALE 2 shifts the actor by 100. HUD actors ignore the camera.
double Actor::getScreenX() const { return isHUD ? getX() : getX() - EngineState::cameraX / EngineState::SCALE; }
double Actor::getScreenY() const { return isHUD ? getY() : getY() - EngineState::cameraY / EngineState::SCALE; }

// Undoes the same shift as getScreenX(), so a screen position read from one can be given to the
// other.
void Actor::setScreenX(double x) { setX(isHUD ? x : x + EngineState::cameraX / EngineState::SCALE); }
void Actor::setScreenY(double y) { setY(isHUD ? y : y + EngineState::cameraY / EngineState::SCALE); }

double Actor::getPhysicsWidth() const { return cacheWidth / EngineState::physicsScale; }
double Actor::getPhysicsHeight() const { return cacheHeight / EngineState::physicsScale; }

void Actor::setX(double x, bool resetSpeed, bool noCollision) {
  // A body keeps its y (for a region, getY is its corner, not its centre).
  if (hasBody()) {
    moveBody(x, std::nullopt, resetSpeed);
    return;
  }
  // The other axis is read unrounded; otherwise repeated calls to setX() would nudge y to whole
  // pixels.
  setXY(x, getY(false), resetSpeed, noCollision);
}

void Actor::setY(double y, bool resetSpeed, bool noCollision) {
  if (hasBody()) {
    moveBody(std::nullopt, y, resetSpeed);
    return;
  }
  setXY(getX(false), y, resetSpeed, noCollision);
}

// An axis without a value keeps the body's present coordinate. Both axes are checked before
// SetTransform, so one refused value leaves the whole call without effect, the speed reset
// included.
void Actor::moveBody(std::optional<double> x, std::optional<double> y, bool resetSpeed) {
  // A region's or terrain area's x and y are its body's centre.
  const bool area = isRegion || isTerrainRegion;
  b2Vec2 p = body->GetPosition();
  if (x) {
    // Pixels become physics units: x 84 with half width 16, no offset and a physicsScale of 10
    // gives 10. The check below comes before the narrowing to float, so no NaN or huge coordinate
    // reaches Box2D.
    const double px = (area ? *x : halfWidth() + *x + currOffset.x) / EngineState::physicsScale;
    if (!std::isfinite(px) || std::fabs(px) >= 1.0e7) return;
    p.x = float(px);
  }
  if (y) {
    const double py = (area ? *y : halfHeight() + *y + currOffset.y) / EngineState::physicsScale;
    if (!std::isfinite(py) || std::fabs(py) >= 1.0e7) return;
    p.y = float(py);
  }
  body->SetTransform(p, body->GetAngle());
  // Clears only the linear velocity; a spinning body goes on spinning.
  if (resetSpeed) body->SetLinearVelocity(b2Vec2(0, 0));
  updateMatrix = true;
  if (snapOnSet) {
    drawX = realX;
    drawY = realY;
  }
}

// Takes the left and top edge and turns them into the origin position that realX and realY hold.
// With cacheWidth 33.0, x 10 and no offset, ox is 16 + 10 = 26. A body gets the untouched x and y,
// because moveBody() does its own conversion.
void Actor::setXY(double x, double y, bool resetSpeed, bool noCollision) {
  const double ox = std::floor(cacheWidth / 2) + x + currOffset.x;
  const double oy = std::floor(cacheHeight / 2) + y + currOffset.y;
  if (hasBody()) {
    moveBody(x, y, resetSpeed);
    return;
  }
  if (physicsMode == kSimplePhysics) {
    // Groups are handed over only when the caller allows collisions, the actor uses continuous
    // collision and it has groups to meet. The optional must hold a value before it is
    // dereferenced below.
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

// Writing realX and realY first means that, under simple physics, setXY() has only half the size
// plus the offset left to move, however far away the new place is. Collisions are off for that
// move.
void Actor::setLocation(double x, double y) {
  realX = x;
  realY = y;
  setXY(x, y, false, true);
}

// An actor with a body follows only another body and stays put if the other has none. Its rotation
// is kept in either case.
void Actor::follow(const Actor* other) {
  if (other == nullptr) return;
  if (hasBody()) {
    if (other->body != nullptr) body->SetTransform(other->body->GetWorldCenter(), body->GetAngle());
    return;
  }
  moveActorBy(other->getXCenter() - realX, other->getYCenter() - realY);
}

void Actor::followWithOffset(const Actor* other, int32_t dx, int32_t dy) {
  if (other == nullptr) return;
  if (hasBody()) {
    if (other->body == nullptr) return;
    // dx and dy are pixels, so they are scaled before being added to a physics position: 20 at a
    // physicsScale of 10 adds 2 units.
    const b2Vec2 target = other->body->GetWorldCenter() +
                          b2Vec2(float(dx / EngineState::physicsScale), float(dy / EngineState::physicsScale));
    body->SetTransform(target, body->GetAngle());
    return;
  }
  moveActorBy(other->getXCenter() + dx - realX, other->getYCenter() + dy - realY);
}

// Angle 0 points along positive x and 90 along positive y, so an angle of 90 with speed 5 gives
// about (0, 5). Both components are replaced; accelerate() adds to them instead.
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

// The direction's length does not matter, as it is divided out: (3, 4) with magnitude 10 gives (6,
// 8). A zero direction has no heading and would divide by zero, so it does nothing.
void Actor::applyImpulse(double dirX, double dirY, double magnitude) {
  const double length = std::sqrt(dirX * dirX + dirY * dirY);
  if (length == 0) return;
  if (hasBody()) {
    const b2Vec2 impulse(float(magnitude * dirX / length), float(magnitude * dirY / length));
    // A NaN or infinite impulse would spoil the body's velocity and then its position, so it is
    // dropped.
    if (std::isfinite(impulse.x) && std::isfinite(impulse.y)) body->ApplyLinearImpulseToCenter(impulse, true);
    return;
  }
  accelerateX(magnitude * dirX / length);
  accelerateY(magnitude * dirY / length);
}

void Actor::applyImpulseInDirection(double angleDegrees, double magnitude) {
  const double radians = angleDegrees * utils::Utils::DEG_TO_RAD;
  applyImpulse(std::cos(radians), std::sin(radians), magnitude);
}

// On a body this is a force, which Box2D applies over the next step and then clears, so a steady
// push needs a call for each step. Without a body it becomes an impulse of a hundredth of the
// magnitude: 200 acts as 2.
void Actor::push(double dirX, double dirY, double magnitude) {
  const double length = std::sqrt(dirX * dirX + dirY * dirY);
  if (hasBody()) {
    if (length == 0) return;
    const b2Vec2 force(float(magnitude * dirX / length), float(magnitude * dirY / length));
    if (std::isfinite(force.x) && std::isfinite(force.y)) body->ApplyForceToCenter(force, true);
    return;
  }
  applyImpulse(dirX, dirY, magnitude * 0.01);
}

void Actor::pushInDirection(double angleDegrees, double magnitude) {
  const double radians = angleDegrees * utils::Utils::DEG_TO_RAD;
  push(std::cos(radians), std::sin(radians), magnitude);
}

// The result is in radians with or without a body, although realAngle is kept in degrees.
double Actor::getAngle() const {
  return hasBody() ? double(body->GetAngle()) : realAngle * std::numbers::pi / 180;
}

void Actor::setAngle(double angle, bool inRadians) {
  if (hasBody()) {
    const double radians = inRadians ? angle : angle * utils::Utils::DEG_TO_RAD;
    // Turns the body about its present position. An angle that is not finite or is too large
    // leaves the rotation as it was.
    if (std::isfinite(radians) && std::fabs(radians) < 1.0e7) body->SetTransform(body->GetPosition(), float(radians));
  } else {
    realAngle = inRadians ? angle * 180 / std::numbers::pi : angle;
  }
  updateMatrix = true;
}

void Actor::rotate(double angle, bool inRadians) {
  if (hasBody()) {
    // The sum is formed in radians and passed on as radians, so setAngle() does not convert it a
    // second time and its range check still applies.
    setAngle(double(body->GetAngle()) + (inRadians ? angle : angle * utils::Utils::DEG_TO_RAD), true);
    return;
  }
  realAngle += inRadians ? angle * 180 / std::numbers::pi : angle;
}

// Like getAngle(), answers in radians, while rSpeed is kept in degrees: an rSpeed of 180 reads as
// pi.
double Actor::getAngularVelocity() const {
  return hasBody() ? double(body->GetAngularVelocity()) : rSpeed * std::numbers::pi / 180;
}

void Actor::setAngularVelocity(double w) {
  if (hasBody()) {
    if (!std::isfinite(w) || std::fabs(w) > 1.0e6) return;
    body->SetAngularVelocity(float(w));
    // Box2D wakes a body by itself only for a spin other than zero; this wakes it for zero as
    // well.
    body->SetAwake(true);
    return;
  }
  rSpeed = w * 180 / std::numbers::pi;
}

void Actor::changeAngularVelocity(double dw) {
  if (hasBody()) {
    // Going through setAngularVelocity() puts the sum under the same limit as a directly set
    // value.
    setAngularVelocity(double(body->GetAngularVelocity()) + dw);
    return;
  }
  rSpeed += dw * 180 / std::numbers::pi;
}

void Actor::applyTorque(double torque) {
  if (hasBody()) {
    if (!std::isfinite(torque) || std::fabs(torque) > 1.0e12) return;
    body->ApplyTorque(float(torque), true);
    return;
  }
  // Box2D ignores torque on a body with fixed rotation; this check gives bodiless actors the same
  // rule.
  if (!fixedRotation) rSpeed -= torque;
}

// With alterBody false only the flag changes. The early return means a later call with alterBody
// true does not reach the body while the flag is already set.
void Actor::makeAlwaysSimulate(bool alterBody) {
  if (alwaysSimulate) return;
  if (hasBody() && alterBody) {
    if (physics::PhysicsWorld* w = world()) {
      w->setAlwaysActive(bodyRecord(), true);
      // A parked body stays disabled even though it is now marked always active.
      if (!bodyRecord()->parked) body->SetEnabled(true);
    }
  }
  alwaysSimulate = true;
}

void Actor::makeSometimesSimulate(bool alterBody) {
  if (!alwaysSimulate) return;
  if (hasBody() && alterBody) {
    if (physics::PhysicsWorld* w = world()) {
      w->setAlwaysActive(bodyRecord(), false);
      body->SetEnabled(false);
    }
  }
  alwaysSimulate = false;
}

// Moves the pivot without moving the picture. The offset is the pivot measured from the middle of
// the actor, so for a 32 by 32 actor the origin (0, 0) gives (-16, -16). The actor's position
// marks the pivot and must shift along with it.
void Actor::setOriginPoint(int32_t x, int32_t y) {
  // Pixels here; the body keeps physics units.
  double px = hasBody() ? bodyX() : realX, py = hasBody() ? bodyY() : realY;
  const platform::Point oldOffset = currOffset;
  const double a = hasBody() ? double(body->GetAngle()) : realAngle * utils::Utils::DEG_TO_RAD;
  const int32_t deg = core::toInt32(a * utils::Utils::RAD_TO_DEG);
  const int32_t nx = core::toInt32(x - cacheWidth * 0.5), ny = core::toInt32(y - cacheHeight * 0.5);
  // On a turned actor the pivot's shift must be turned too. At 90 degrees, going from origin (16,
  // 16) to (0, 0) in a 32 by 32 actor gives m 16, p 16, r -16 and u 16, so px gains 32 here. With
  // the offset change of -16 on each axis below, the position ends up moved by (16, -16).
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
  // Needs the offset saved before currOffset was overwritten. For an unturned actor this is the
  // whole correction.
  px += nx - oldOffset.x;
  py += ny - oldOffset.y;
  if (hasBody()) {
    body->SetTransform(b2Vec2(float(px / EngineState::physicsScale), float(py / EngineState::physicsScale)), body->GetAngle());
  } else {
    realX = px;
    realY = py;
  }
  resetOrigin = true;
}

void Actor::moveTo(double x, double y, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    setXY(x, y);
    return;
  }
  // Starts from the unrounded edges, so the first step does not jump by a fraction of a pixel.
  startTweens().xyToStart().tween(getX(false), x, getY(false), y, std::move(easing), msOf(duration));
}

void Actor::moveBy(double dx, double dy, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  // The target is counted from where the actor is now, not from a running move's target: at 50 on
  // the way to 100, a dx of 30 leads to 80.
  moveTo(getX(false) + dx, getY(false) + dy, duration, std::move(easing));
}

void Actor::spinTo(double angle, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    setAngle(angle, false);
    return;
  }
  // The angles are passed as they stand, with no wrap at 360, so going from 350 to 10 turns back
  // through 340 degrees.
  startTweens().angleToStart().tween(realAngle, angle, std::move(easing), msOf(duration));
}

void Actor::spinBy(double dAngle, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  spinTo(realAngle + dAngle, duration, std::move(easing));
}

void Actor::fadeTo(double value, double duration, std::shared_ptr<utils::motion::EasingFunction> easing) {
  if (duration == 0) {
    setAlpha(value);
    return;
  }
  startTweens().alphaToStart().tween(alpha(), value, std::move(easing), msOf(duration));
}

void Actor::growTo(double scaleX, double scaleY, double duration,
                   std::shared_ptr<utils::motion::EasingFunction> easing) {
  // The scales are final values, not factors on the present scale. A zero duration sets them at
  // once and leaves a running growth tween uncancelled here.
  if (duration == 0) {
    realScaleX = scaleX;
    realScaleY = scaleY;
    return;
  }
  startTweens().realScaleXYToStart().tween(realScaleX, scaleX, realScaleY, scaleY, std::move(easing), msOf(duration));
}

}  // namespace virelon::models
