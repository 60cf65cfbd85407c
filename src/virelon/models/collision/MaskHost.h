#pragma once
// What a collision mask needs of the actor it belongs to: the collision box (top-left corner and
// size in scene pixels), the origin offset of the frame and the collision group. Actors
// implement it; tests of the masks alone implement it with a plain box.
#include <cstdint>

#include "platform/display/Point.h"

namespace virelon::models::collision {

class MaskHost {
 public:
  virtual double maskColX() const = 0;
  virtual double maskColY() const = 0;
  virtual double maskWidth() const = 0;
  virtual double maskHeight() const = 0;
  virtual platform::Point maskOffset() const = 0;
  virtual int32_t maskGroupID() const = 0;

 protected:
  ~MaskHost() = default;
};

}  // namespace virelon::models::collision
