/*
 * Tests an axis-aligned box against another box or another parent's whole box, and passes changes
 * of its size and offset on to the list that holds it. The edges are worked out from the parent's
 * current corner in each test, so a move of the parent needs no update here. A hit is recorded on
 * the mask that ran the test.
 */
#include "virelon/models/collision/Hitbox.h"

#include "core/ClassInfo.h"
#include "virelon/models/collision/Masklist.h"

namespace virelon::models::collision {

const core::ClassInfo& Hitbox::staticClassInfo() {
  // The underscore names are registered as the plain members; the other four go through the
  // setters and so also update the list.
  static const core::ClassInfo info =
      core::ClassBuilder<Hitbox>("virelon.models.collision.Hitbox", &Mask::staticClassInfo())
          .field("_width", &Hitbox::_width)
          .field("_height", &Hitbox::_height)
          .field("_x", &Hitbox::_x)
          .field("_y", &Hitbox::_y)
          .property("width", &Hitbox::get_width, [](Hitbox& h, int32_t v) { h.set_width(v); })
          .property("height", &Hitbox::get_height, [](Hitbox& h, int32_t v) { h.set_height(v); })
          .property("x", &Hitbox::get_x, [](Hitbox& h, int32_t v) { h.set_x(v); })
          .property("y", &Hitbox::get_y, [](Hitbox& h, int32_t v) { h.set_y(v); })
          .factory()
          .build();
  return info;
}

// For the derived kinds, which pass their own class up as the dispatch key and replace the 1 x 1
// box with their real size.
Hitbox::Hitbox(MaskClass cls) : Mask(cls), _width(1), _height(1), _x(0), _y(0) {
  lastBounds.width = 1;
  lastBounds.height = 1;
  setCheck(MaskClass::Hitbox, Check::CollideHitbox);
}

Hitbox::Hitbox(int32_t width, int32_t height, int32_t x, int32_t y, bool isSolid, int32_t group)
    : Mask(MaskClass::Hitbox), _width(width), _height(height), _x(x), _y(y) {
  lastBounds.width = width;
  lastBounds.height = height;
  solid = isSolid;
  groupID = group;
  setCheck(MaskClass::Hitbox, Check::CollideHitbox);
}

bool Hitbox::collideHitbox(Hitbox& other) {
  if (parent == nullptr || other.parent == nullptr) return false;
  const double px = sceneX(), py = sceneY(), ox = other.sceneX(), oy = other.sceneY();
  // Touching edges do not count: a 16-pixel box at 0 misses one at 16 and meets one at 15. A box
  // of zero width strictly inside the other still hits.
  if (_width + px > ox && _height + py > oy && other._width + ox > px && other._height + oy > py) {
    lastBounds = {px, py, double(_width), double(_height)};
    lastCheckedMask = this;
    return true;
  }
  return false;
}

bool Hitbox::collideMask(Mask& other) {
  if (parent == nullptr || other.parent == nullptr) return false;
  const MaskHost& b = *other.parent;
  const double px = sceneX(), py = sceneY();
  if (_width + px > b.maskColX() && _height + py > b.maskColY() && b.maskColX() + b.maskWidth() > px &&
      b.maskColY() + b.maskHeight() > py) {
    // The recorded size is this mask's parent box; so is the position, which keeps the recorded
    // rectangle one real box (a mover snapping against it never ends inside it).
    lastBounds = {parent->maskColX(), parent->maskColY(), parent->maskWidth(), parent->maskHeight()};
    lastCheckedMask = this;
    return true;
  }
  return false;
}

void Hitbox::update() {
  if (parent != nullptr && list != nullptr) list->update();
}

int32_t Hitbox::setField(int32_t& field, int32_t v) {
  // An unchanged value returns early and spares the list an update.
  if (v == field) return v;
  field = v;
  if (list != nullptr) {
    list->update();
  } else if (parent != nullptr) {
    update();
  }
  // Read again after the update, since field refers to the member itself and not to a copy of v.
  return field;
}

// Not virtual, so even a derived kind yields a plain Hitbox; collideTypes and the marks of the
// last hit are not copied.
std::shared_ptr<Hitbox> Hitbox::clone() const {
  return std::make_shared<Hitbox>(_width, _height, _x, _y, solid, groupID);
}

}  // namespace virelon::models::collision
