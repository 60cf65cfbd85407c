// Builds bodies and fixtures of arbitrary values in a physics world and steps it. Box2D stops the
// program on values it cannot take, so every builder must refuse them first: the target must
// never abort, whatever the input.
//
// Input: a stream of commands, each one byte followed by its raw little-endian floats (any bit
// pattern, NaN and infinities included):
//   0 body: type byte, x, y, angle, vx, vy, w, linear damping, angular damping, gravity scale
//   1 box on the latest body: half width, half height, cx, cy, density, friction, restitution
//   2 circle on the latest body: radius, cx, cy, density
//   3 polygon on the latest body: count byte (at most 16), then that many x, y pairs
//   4 step; 5 park the latest body; 6 unpark it; 7 destroy it
//   8 stick joint: body byte, body byte (indices, 255 the ground), anchor x, y, x, y, damping,
//     frequency
//   9 hinge joint: body byte, body byte, flags byte, anchor x, y, x, y, lower, upper, torque, speed
//  10 sliding joint: body byte, body byte, flags byte, anchor x, y, axis x, y, lower, upper, force,
//     speed
//  11 destroy the latest joint; 12 mass data of the latest body: mass, inertia, cx, cy
// At most 64 commands are read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "virelon/models/GameModel.h"
#include "virelon/physics/PhysicsWorld.h"

using namespace virelon::physics;

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;
  bool byte(uint8_t& out) {
    if (size == 0) return false;
    out = *data++;
    --size;
    return true;
  }
  float number() {
    float f = 0;
    if (size >= sizeof f) {
      std::memcpy(&f, data, sizeof f);
      data += sizeof f;
      size -= sizeof f;
    } else {
      size = 0;
    }
    return f;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  virelon::models::CollisionMap table(4);
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) table.set(a, b);
  PhysicsWorld world({0, 10}, {64, 48}, &table);
  std::vector<BodyRecord*> bodies;
  std::vector<JointRecord*> joints;
  world.setJointGone([&joints](JointRecord& j) { std::erase(joints, &j); });
  Reader in{data, size};
  auto bodyAt = [&](uint8_t index) -> b2Body* {
    if (index == 255) return world.groundBody();
    return index < bodies.size() ? bodies[index]->body : nullptr;
  };
  auto pair = [&](b2Body*& one, b2Body*& two) {
    uint8_t a = 0, b = 0;
    in.byte(a);
    in.byte(b);
    one = bodyAt(a);
    two = bodyAt(b);
  };
  auto keep = [&joints](JointRecord* j) {
    if (j != nullptr) joints.push_back(j);
  };
  uint8_t command = 0;
  for (int n = 0; n < 64 && in.byte(command); ++n) {
    BodyRecord* latest = bodies.empty() ? nullptr : bodies.back();
    switch (command % 13) {
      case 0: {
        uint8_t type = 0;
        in.byte(type);
        b2BodyDef def;
        def.type = b2BodyType(type % 3);
        def.position.Set(in.number(), in.number());
        def.angle = in.number();
        def.linearVelocity.Set(in.number(), in.number());
        def.angularVelocity = in.number();
        def.linearDamping = in.number();
        def.angularDamping = in.number();
        def.gravityScale = in.number();
        if (BodyRecord* r = world.createBody(def, {int32_t(type % 4), false})) bodies.push_back(r);
        break;
      }
      case 1: {
        const float hw = in.number(), hh = in.number(), cx = in.number(), cy = in.number();
        b2FixtureDef fd;
        fd.density = in.number();
        fd.friction = in.number();
        fd.restitution = in.number();
        if (latest != nullptr) world.createBox(latest, hw, hh, {cx, cy}, fd);
        break;
      }
      case 2: {
        const float r = in.number(), cx = in.number(), cy = in.number();
        b2FixtureDef fd;
        fd.density = in.number();
        if (latest != nullptr) world.createCircle(latest, {cx, cy}, r, fd);
        break;
      }
      case 3: {
        uint8_t count = 0;
        in.byte(count);
        std::vector<b2Vec2> outline;
        for (int i = 0; i < count % 17; ++i) outline.push_back({in.number(), in.number()});
        b2FixtureDef fd;
        fd.density = 1;
        if (latest != nullptr) world.createPolygon(latest, outline, fd);
        break;
      }
      case 4:
        world.step();
        break;
      case 5:
        if (latest != nullptr) world.park(latest);
        break;
      case 6:
        if (latest != nullptr) world.unpark(latest);
        break;
      case 7:
        if (latest != nullptr) {
          world.destroyBody(latest);
          bodies.pop_back();
        }
        break;
      case 8: {
        b2Body *one, *two;
        pair(one, two);
        const b2Vec2 a(in.number(), in.number()), b(in.number(), in.number());
        const float damping = in.number(), frequency = in.number();
        keep(world.createStickJoint(one, two, a, b, false, damping, frequency));
        break;
      }
      case 9: {
        b2Body *one, *two;
        pair(one, two);
        uint8_t flags = 0;
        in.byte(flags);
        const b2Vec2 a(in.number(), in.number()), b(in.number(), in.number());
        const float lower = in.number(), upper = in.number(), torque = in.number(), speed = in.number();
        keep(world.createHingeJoint(one, two, a, b, flags & 1, flags & 2, flags & 4, lower, upper, torque, speed));
        break;
      }
      case 10: {
        b2Body *one, *two;
        pair(one, two);
        uint8_t flags = 0;
        in.byte(flags);
        const b2Vec2 anchor(in.number(), in.number()), axis(in.number(), in.number());
        const float lower = in.number(), upper = in.number(), force = in.number(), speed = in.number();
        keep(world.createSlidingJoint(one, two, anchor, axis, flags & 1, flags & 2, flags & 4, lower, upper, force,
                                      speed));
        break;
      }
      case 11:
        if (!joints.empty()) world.destroyJoint(joints.back());
        break;
      case 12: {
        const float mass = in.number(), inertia = in.number(), cx = in.number(), cy = in.number();
        if (latest != nullptr) world.setMassData(latest, mass, inertia, {cx, cy});
        break;
      }
    }
  }
  world.step();
  return 0;
}
