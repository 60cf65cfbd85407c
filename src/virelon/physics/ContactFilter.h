#pragma once
// Whether two fixtures may touch at all, decided by their collision groups only (Box2D's
// category and mask bits are not consulted).
#include <cstdint>

#include <box2d/b2_world_callbacks.h>

namespace virelon::models {
class CollisionMap;
}

namespace virelon::physics {

using models::CollisionMap;

class ContactFilter final : public b2ContactFilter {
 public:
  // The group table; null means the game model's.
  explicit ContactFilter(const CollisionMap* table = nullptr) : table_(table) {}

  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;

  // The rule on two effective group ids: -1 meets nothing; a region (-2) meets everything but
  // terrain (1); otherwise the table decides, and an id outside it meets nothing.
  static bool groupsCollide(const CollisionMap& table, int32_t g1, int32_t g2);

 private:
  const CollisionMap* table_;
};

}  // namespace virelon::physics
