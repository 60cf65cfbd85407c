/*
 * Picks and runs the test for a pair of masks, and holds the whole-box test, the projection of a
 * box on an axis and the pool of interval records. Control enters at collide, which finds an entry
 * in one of the two tables and lets runCheck turn it into a call. Because the test may run on
 * either mask, a caller has to look for the marks of a hit on both.
 */
#include "virelon/models/collision/Mask.h"

#include <algorithm>

#include "core/ClassInfo.h"
#include "core/ScriptError.h"
#include "virelon/models/collision/Hitbox.h"
#include "virelon/models/collision/Masklist.h"
#include "virelon/models/collision/Pixelmask.h"

namespace virelon::models::collision {

const core::ClassInfo& Mask::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<Mask>("virelon.models.collision.Mask")
                                          .field("groupID", &Mask::groupID)
                                          .field("lastColID", &Mask::lastColID)
                                          .field("solid", &Mask::solid)
                                          .property(
                                              "_class", [](const Mask& m) { return m.className(); },
                                              [](Mask&, const std::string&) {})
                                          .factory()
                                          .build();
  return info;
}

// Every kind starts with these two entries and the derived constructors add theirs. A plain Mask
// has none for Hitbox, so that pair runs as the box's collideMask.
Mask::Mask(MaskClass cls) : class_(cls) {
  setCheck(MaskClass::Mask, Check::CollideMask);
  setCheck(MaskClass::Masklist, Check::CollideMasklist);
}

Mask::~Mask() = default;

const std::string& Mask::className() const {
  // Indexed by MaskClass, so the order must follow the enum.
  static const std::array<std::string, kMaskClassCount> names = {
      "virelon.models.collision.Mask", "virelon.models.collision.Hitbox", "virelon.models.collision.Grid",
      "virelon.models.collision.Pixelmask", "virelon.models.collision.Masklist"};
  return names[size_t(class_)];
}

// The casts are unchecked: an entry may only stand under the key of the class its case casts to.
bool Mask::runCheck(Check op, Mask& other) {
  switch (op) {
    case Check::CollideMask:
      return collideMask(other);
    case Check::CollideMasklist:
      return collideMasklist(static_cast<Masklist&>(other));
    case Check::CollideHitbox:
      // Only kinds of box carry this entry, and it is keyed by the exact class Hitbox.
      return static_cast<Hitbox&>(*this).collideHitbox(static_cast<Hitbox&>(other));
    case Check::CollidePixelmask:
      return collidePixelmask(static_cast<Pixelmask&>(other));
    case Check::None:
      break;
  }
  return false;
}

void Mask::throwUnattached() { throw core::ScriptError("Mask must be attached to a parent Entity"); }

bool Mask::collide(Mask& other) {
  requireAttached();
  if (const Check mine = check_[size_t(other.class_)]; mine != Check::None) return runCheck(mine, other);
  // Here the roles swap. A Hitbox has no entry for Grid, so the grid runs collideHitbox on the
  // box: lastBounds lands on the grid and lastColID on the box.
  if (const Check theirs = other.check_[size_t(class_)]; theirs != Check::None) return other.runCheck(theirs, *this);
  return false;
}

bool Mask::collideMask(Mask& other) {
  // The argument of a test must be attached too; an unattached one meets nothing.
  if (parent == nullptr || other.parent == nullptr) return false;
  const MaskHost& a = *parent;
  const MaskHost& b = *other.parent;
  if (a.maskColX() + a.maskWidth() > b.maskColX() && a.maskColY() + a.maskHeight() > b.maskColY() &&
      b.maskColX() + b.maskWidth() > a.maskColX() && b.maskColY() + b.maskHeight() > a.maskColY()) {
    lastBounds = {a.maskColX(), a.maskColY(), a.maskWidth(), a.maskHeight()};
    lastCheckedMask = this;
    return true;
  }
  return false;
}

bool Mask::collideMasklist(Masklist& other) { return other.collide(*this); }

void Mask::assignTo(MaskHost* p) {
  // Stored before the update, because an override such as Hitbox::update does nothing while the
  // parent is null.
  parent = p;
  if (p != nullptr) update();
}

void Mask::projectMask(const platform::Point& axis, CollisionInfo& projection) const {
  // Without a parent the record keeps its old min and max, which matters for one taken from the
  // pool.
  if (parent == nullptr) return;
  const platform::Point o = parent->maskOffset();
  const double w = parent->maskWidth(), h = parent->maskHeight();
  double lo = 9999999999.0, hi = -9999999999.0;
  // The four corners relative to the origin offset. A 32 x 16 box with offset (16, 8) on axis (1,
  // 0) gives -16 to 16; the axis is not normalised, so (2, 0) gives -32 to 32.
  for (const auto& [x, y] : {std::pair{-o.x, -o.y}, {w - o.x, -o.y}, {-o.x, h - o.y}, {w - o.x, h - o.y}}) {
    const double v = axis.x * x + axis.y * y;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  projection.min = lo;
  projection.max = hi;
}

std::unique_ptr<CollisionInfo> CollisionInfo::getCollisionInfo() {
  if (infoArray.empty()) return std::make_unique<CollisionInfo>();
  std::unique_ptr<CollisionInfo> info = std::move(infoArray.back());
  // The move left a null pointer in the last slot, so the slot must go too.
  infoArray.pop_back();
  return info;
}

void CollisionInfo::recycle(std::unique_ptr<CollisionInfo> info) {
  if (info) infoArray.push_back(std::move(info));
}

// Swapping with an empty vector frees the storage as well as the spare records, where clear would
// keep the capacity. Records still held by callers are not affected.
void CollisionInfo::resetStatics() { std::vector<std::unique_ptr<CollisionInfo>>().swap(infoArray); }

}  // namespace virelon::models::collision
