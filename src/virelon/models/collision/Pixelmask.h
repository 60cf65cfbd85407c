#pragma once
// The mask made from an image: a box of the image's size at an offset from the parent's corner.
// Per-pixel testing is not provided, so every test of a pixel mask reports no collision; a test
// only leaves the positions it would compare in the shared scratch point and rectangle.
#include <cstdint>
#include <memory>

#include "virelon/models/collision/Hitbox.h"

namespace platform {
class BitmapData;
}

namespace virelon::models::collision {

class Pixelmask : public Hitbox {
  CORE_REFLECTED_CLASS()
 public:
  // Throws core::ScriptError "Invalid Pixelmask source image." without an image.
  explicit Pixelmask(std::shared_ptr<platform::BitmapData> source, int32_t x = 0, int32_t y = 0);

  std::shared_ptr<platform::BitmapData> set_data(std::shared_ptr<platform::BitmapData> image);
  const std::shared_ptr<platform::BitmapData>& get_data() const { return _data; }

  bool collideMask(Mask& other) override;
  bool collideHitbox(Hitbox& other) override;
  bool collidePixelmask(Pixelmask& other) override;

  int32_t threshold = 1;

 private:
  void storeCorner() const;
  std::shared_ptr<platform::BitmapData> _data;
};

}  // namespace virelon::models::collision
