/*
 * Answers Box2D's question whether two fixtures may touch by reducing each to its group id and
 * applying one static rule.
 */
#include "virelon/physics/ContactFilter.h"

#include "virelon/models/GameModel.h"
#include "virelon/physics/PhysicsRecords.h"

namespace virelon::physics {

bool ContactFilter::groupsCollide(const CollisionMap& table, int32_t g1, int32_t g2) {
  if (g1 == kNoCollisionGroup || g2 == kNoCollisionGroup) return false;
  // Decided ahead of the table, so two regions meet whatever the table holds.
  if (g1 == kRegionGroup) return g2 != kTerrainGroup;
  if (g2 == kRegionGroup) return g1 != kTerrainGroup;
  return table.get(g1, g2);  // false outside the table, negative ids included
}

bool ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
  const CollisionMap& table = table_ != nullptr ? *table_ : models::GameModel::collisionMap;
  return groupsCollide(table, groupOf(fixtureA), groupOf(fixtureB));
}

}  // namespace virelon::physics
