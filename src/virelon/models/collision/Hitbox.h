#pragma once
// The box mask: an axis-aligned box of whole pixels at an offset from the parent's collision-box
// corner. Grid, Pixelmask and Masklist are kinds of box and share its fields.
#include <cstdint>

#include "virelon/models/collision/Mask.h"

namespace virelon::models::collision {

class Hitbox : public Mask {
  CORE_REFLECTED_CLASS()
 public:
  explicit Hitbox(int32_t width = 1, int32_t height = 1, int32_t x = 0, int32_t y = 0, bool solid = true,
                  int32_t groupID = 0);

  // Box against box, strict on all four sides; a hit records this box in scene pixels.
  virtual bool collideHitbox(Hitbox& other);
  // This box against the other parent's whole box; a hit records the parent's box.
  bool collideMask(Mask& other) override;
  void update() override;

  int32_t get_width() const { return _width; }
  int32_t get_height() const { return _height; }
  int32_t get_x() const { return _x; }
  int32_t get_y() const { return _y; }
  // Store a new value and bring the list (or this mask) up to date; return the value after that.
  int32_t set_width(int32_t v) { return setField(_width, v); }
  int32_t set_height(int32_t v) { return setField(_height, v); }
  int32_t set_x(int32_t v) { return setField(_x, v); }
  int32_t set_y(int32_t v) { return setField(_y, v); }

  // A new unattached box of the same size, offset, solidity and group.
  std::shared_ptr<Hitbox> clone() const;

  // The box's left and top edges in scene pixels (the parent must be set).
  double sceneX() const { return double(_x) + parent->maskColX(); }
  double sceneY() const { return double(_y) + parent->maskColY(); }

  int32_t _width, _height, _x, _y;

 protected:
  explicit Hitbox(MaskClass cls);

 private:
  int32_t setField(int32_t& field, int32_t v);
};

using HitboxPtr = std::shared_ptr<Hitbox>;

}  // namespace virelon::models::collision
