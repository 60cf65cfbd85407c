/*
 * Runs collision tests for a list of box masks by asking its members in turn. The members point
 * back to the list and share its host, so add, the removals and the destructor keep those links in
 * step with _masks. Each membership change ends in update, which rebuilds the enclosing box and
 * only_, the shortcut the grid tests take.
 */
#include "virelon/models/collision/Masklist.h"

#include <algorithm>

#include "core/ClassInfo.h"
#include "virelon/models/GameModel.h"
#include "virelon/models/collision/Grid.h"

namespace virelon::models::collision {
namespace {

// The index modulo n with the sign of the index (as the list's positions are taken); -1 when
// the list is empty.
int32_t wrap(int32_t index, size_t n) {
  // Division by zero is undefined, so the empty list leaves first. Both operands are signed
  // 64-bit: with n unsigned, -1 would turn into a huge index. For n = 3, index 5 gives 2 and -1
  // gives -1.
  if (n == 0) return -1;
  return int32_t(int64_t(index) % int64_t(n));
}

}  // namespace

const core::ClassInfo& Masklist::staticClassInfo() {
  // The setter of count does nothing, so a write through the property is ignored.
  static const core::ClassInfo info =
      core::ClassBuilder<Masklist>("virelon.models.collision.Masklist", &Hitbox::staticClassInfo())
          .property("count", &Masklist::get_count, [](Masklist&, int32_t) {})
          .build();
  return info;
}

Masklist::Masklist(const std::vector<MaskPtr>& masks, MaskHost* p) : Hitbox(MaskClass::Masklist) {
  solid = false;
  // Set before the loop, because add copies the parent to each mask and may take its group from
  // it.
  parent = p;
  for (const MaskPtr& m : masks) add(m);
}

Masklist::~Masklist() {
  for (const MaskPtr& m : _masks) {
    // Members are shared and may outlive the list. One that has since joined another list keeps
    // its link there.
    if (m && m->list == this) m->list = nullptr;
  }
}

void Masklist::forget(Mask& m) {
  if (lastCheckedMask == &m) lastCheckedMask = nullptr;
}

MaskPtr Masklist::add(const MaskPtr& mask) {
  // Every member is read as a box; a list never holds a plain mask (nor itself).
  if (!mask || !mask->isHitboxKind()) return mask;
  // Nor a list it is itself part of: the tests would never end.
  for (const Mask* up = this; up != nullptr; up = up->list) {
    if (up == mask.get()) return mask;
  }
  // A mask that is already a member is appended and counted again.
  _masks.push_back(mask);
  ++_count;
  mask->list = this;
  mask->parent = parent;
  solid = solid || mask->solid;
  update();
  // The placeholder group must be replaced before the lookup below, which is keyed by group id.
  // Without a parent it stays until resolveGroup meets one at a test.
  if (mask->groupID == kParentGroup && parent != nullptr) mask->groupID = parent->maskGroupID();
  if (const GameModel* model = GameModel::instance()) {
    if (const auto it = model->groupsCollidesWith.find(mask->groupID); it != model->groupsCollidesWith.end()) {
      for (const int32_t g : it->second) {
        if (std::find(collideTypes.begin(), collideTypes.end(), g) == collideTypes.end()) collideTypes.push_back(g);
      }
    }
  }
  return mask;
}

MaskPtr Masklist::remove(const MaskPtr& mask) {
  if (std::find(_masks.begin(), _masks.end(), mask) == _masks.end()) return mask;
  _temp.clear();
  // The members that stay keep their order, and the swap lets both vectors reuse their storage.
  for (const MaskPtr& m : _masks) {
    if (m == mask) {
      m->list = nullptr;
      m->parent = nullptr;
      forget(*m);
      --_count;
    } else {
      _temp.push_back(m);
    }
  }
  std::swap(_masks, _temp);
  _temp.clear();
  update();
  return mask;
}

void Masklist::removeAt(int32_t index) {
  const size_t n = _masks.size();
  if (n == 0) return;
  const int32_t k = wrap(index, n);
  _temp.clear();
  // With members A, B, C and index 4, k is 1 and C, A remain. A k of -1 matches no position.
  for (size_t i = n; i-- > 0;) {
    if (int32_t(i) == k) {
      _masks[i]->list = nullptr;
      forget(*_masks[i]);
      --_count;
    } else {
      _temp.push_back(_masks[i]);
    }
  }
  std::swap(_masks, _temp);
  _temp.clear();
  update();
}

void Masklist::removeAll() {
  for (const MaskPtr& m : _masks) m->list = nullptr;
  lastCheckedMask = nullptr;
  _count = 0;
  _masks.clear();
  _temp.clear();
  update();
}

MaskPtr Masklist::getMask(int32_t index) const {
  const int32_t k = wrap(index, _masks.size());
  return k < 0 ? nullptr : _masks[size_t(k)];
}

void Masklist::assignTo(MaskHost* p) {
  for (const MaskPtr& m : _masks) m->parent = p;
  Mask::assignTo(p);
}

void Masklist::update() {
  // Boxes at (10, 5) of 20x30 and (25, 0) of 10x10 give left 10, top 0, right 35, bottom 35, so a
  // box of 25x35.
  int32_t left = 100000, top = 100000, right = 0, bottom = 0;
  for (size_t i = _masks.size(); i-- > 0;) {
    const auto& h = static_cast<const Hitbox&>(*_masks[i]);
    left = std::min(left, h._x);
    top = std::min(top, h._y);
    right = std::max(right, h._x + h._width);
    bottom = std::max(bottom, h._y + h._height);
  }
  _x = left;
  _y = top;
  _width = right - left;
  _height = bottom - top;
  only_ = _masks.size() == 1 ? _masks.front().get() : nullptr;
  Hitbox::update();
}

bool Masklist::collide(Mask& other) {
  // A box against a grid, the test of every move over tiles, has a path of its own.
  if (other.maskClass() == MaskClass::Grid) return collideGrid(static_cast<Grid&>(other), GameModel::collisionMap);
  // Members of another list have groups of their own, so that list's single group is not used as a
  // filter.
  const bool filtered = other.maskClass() != MaskClass::Masklist && other.groupID != kRegionGroup;
  for (const MaskPtr& mp : _masks) {
    Mask& m = *mp;
    resolveGroup(m);
    // The table's cells are bounds-checked on both sides: a group outside it meets nothing.
    if (filtered && !GameModel::collisionMap.get(m.groupID, other.groupID)) continue;
    if (m.collide(other)) {
      noteHit(m, other.groupID);
      return true;
    }
  }
  return false;
}

bool Masklist::collideMasklist(Masklist& other) {
  for (const MaskPtr& mp : _masks) {
    Mask& m = *mp;
    resolveGroup(m);
    for (const MaskPtr& op : other._masks) {
      Mask& o = *op;
      other.resolveGroup(o);
      if (m.collide(o)) {
        // The marks go to the other list, with the group of this list's member as the one it met.
        other.lastBounds = o.lastBounds;
        other.lastCheckedMask = &o;
        other.lastColID = m.groupID;
        return true;
      }
    }
  }
  return false;
}

}  // namespace virelon::models::collision
