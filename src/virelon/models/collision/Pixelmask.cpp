/*
 * Keeps a mask's box the size of its image and answers tests against other masks. Each test writes
 * scene positions into scratch values shared through Utils, so they last only until the next
 * writer.
 */
#include "virelon/models/collision/Pixelmask.h"

#include "core/ClassInfo.h"
#include "core/ScriptError.h"
#include "platform/display/BitmapData.h"
#include "virelon/utils/Utils.h"

namespace virelon::models::collision {

using utils::Utils;

const core::ClassInfo& Pixelmask::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<Pixelmask>("virelon.models.collision.Pixelmask", &Hitbox::staticClassInfo())
          .field("threshold", &Pixelmask::threshold)
          .build();
  return info;
}

Pixelmask::Pixelmask(std::shared_ptr<platform::BitmapData> source, int32_t x, int32_t y)
    : Hitbox(MaskClass::Pixelmask), _data(std::move(source)) {
  // The test reads _data because source has already been moved from.
  if (!_data) throw core::ScriptError("Invalid Pixelmask source image.");
  _width = _data->width();
  _height = _data->height();
  _x = x;
  _y = y;
  // These entries tie the class of the other mask to the handler that takes it.
  setCheck(MaskClass::Mask, Check::CollideMask);
  setCheck(MaskClass::Pixelmask, Check::CollidePixelmask);
  setCheck(MaskClass::Hitbox, Check::CollideHitbox);
}

std::shared_ptr<platform::BitmapData> Pixelmask::set_data(std::shared_ptr<platform::BitmapData> image) {
  // Thrown before _data changes, so a refused call leaves the old image and size in place.
  if (!image) throw core::ScriptError("Invalid Pixelmask source image.");
  _data = std::move(image);
  _width = _data->width();
  _height = _data->height();
  update();
  return _data;
}

void Pixelmask::storeCorner() const {
  Utils::point.x = sceneX();
  Utils::point.y = sceneY();
}

bool Pixelmask::collideMask(Mask& other) {
  // Without a parent on both sides nothing is written, and the scratch values keep their earlier
  // content.
  if (parent == nullptr || other.parent == nullptr) return false;
  storeCorner();
  const MaskHost& q = *other.parent;
  // A plain mask is taken as its host's whole collision box.
  Utils::rect = {q.maskColX(), q.maskColY(), q.maskWidth(), q.maskHeight()};
  return false;
}

bool Pixelmask::collideHitbox(Hitbox& other) {
  if (parent == nullptr || other.parent == nullptr) return false;
  storeCorner();
  Utils::rect = {other.sceneX(), other.sceneY(), double(other._width), double(other._height)};
  return false;
}

bool Pixelmask::collidePixelmask(Pixelmask& other) {
  if (parent == nullptr || other.parent == nullptr) return false;
  storeCorner();
  // The other corner needs point2, since storeCorner has just filled point.
  Utils::point2.x = other.sceneX();
  Utils::point2.y = other.sceneY();
  return false;
}

}  // namespace virelon::models::collision
