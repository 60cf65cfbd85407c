/*
 * Places a picture inside a sprite from scene coordinates and lets four tweens drive it. Each
 * placement combines the coordinates with the origin offset, the engine scale and the parent's
 * anchor. imgX and imgY keep the unscaled input, so the place can be worked out again when any of
 * the others change. Tween callbacks go through the wrapper's own setters, and the class table at
 * the end makes the wrapper reachable and constructible by name.
 */
#include "virelon/graphics/BitmapWrapper.h"

#include "core/ClassInfo.h"
#include "virelon/utils/EngineState.h"

namespace virelon::graphics {

// The callbacks capture this, and bmp refers to the wrapper that owns this object, so it must stay
// at one address and not outlive its wrapper.
BitmapTweenProperties::BitmapTweenProperties(BitmapWrapper& wrapper) : bmp(wrapper) {
  xy.doOnUpdate([this] { onUpdateXY(); });
  angle.doOnUpdate([this] { onUpdateAngle(); });
  alpha.doOnUpdate([this] { onUpdateAlpha(); });
  scaleXY.doOnUpdate([this] { onUpdateScaleXY(); });
}

void BitmapTweenProperties::onUpdateXY() {
  // Going through the setters rather than setX applies offset, scale and anchor at each step and
  // keeps imgX and imgY equal to the tween's values.
  bmp.set_imgX(xy.value1);
  bmp.set_imgY(xy.value2);
}

void BitmapTweenProperties::onUpdateAngle() { bmp.setRotation(angle.value); }
void BitmapTweenProperties::onUpdateAlpha() { bmp.setAlpha(alpha.value); }

void BitmapTweenProperties::onUpdateScaleXY() {
  bmp.setScaleX(scaleXY.value1);
  bmp.setScaleY(scaleXY.value2);
}

void BitmapTweenProperties::pause() { xy.paused = angle.paused = alpha.paused = scaleXY.paused = true; }
void BitmapTweenProperties::unpause() { xy.paused = angle.paused = alpha.paused = scaleXY.paused = false; }

void BitmapTweenProperties::cancel() {
  for (utils::motion::TweenObject* t : {static_cast<utils::motion::TweenObject*>(&xy),
                                        static_cast<utils::motion::TweenObject*>(&angle),
                                        static_cast<utils::motion::TweenObject*>(&alpha),
                                        static_cast<utils::motion::TweenObject*>(&scaleXY)}) {
    if (t->active) utils::motion::TweenManager::cancel(*t);
  }
}

BitmapWrapper::BitmapWrapper(std::shared_ptr<platform::Bitmap> picture) : img(std::move(picture)) {
  if (img) addChild(img);
}

BitmapWrapper::~BitmapWrapper() = default;

platform::Point BitmapWrapper::cacheParentAnchor() const {
  // The pointer leads into the owner's memory, so expiry is tested before it is read.
  if (anchor_ == nullptr || anchorOwner_.expired()) return {0, 0};
  return *anchor_;
}

void BitmapWrapper::bindAnchor(std::weak_ptr<const void> owner, const platform::Point* anchor) {
  anchorOwner_ = std::move(owner);
  anchor_ = anchor;
}

void BitmapWrapper::unbindAnchor() {
  anchorOwner_.reset();
  anchor_ = nullptr;
}

double BitmapWrapper::set_imgX(double value) {
  // With scale 2, offsetX 5 and an anchor at 3, a value of 10 gives (10 + 5) * 2 - 3 = 27, while
  // imgX stays 10.
  setX((value + offsetX) * EngineState::SCALE - cacheParentAnchor().x);
  imgX = value;
  return value;
}

double BitmapWrapper::set_imgY(double value) {
  setY((value + offsetY) * EngineState::SCALE - cacheParentAnchor().y);
  imgY = value;
  return value;
}

void BitmapWrapper::setOrigin(double ox, double oy) {
  const double s = EngineState::SCALE;
  // The old offset is needed here, so the new one is stored only after the move. Going from
  // offsetX 0 to 10 at scale 2 moves the wrapper by +20 and puts the picture at -20, so the two
  // cancel out.
  setX(x() + (ox - offsetX) * s);
  setY(y() + (oy - offsetY) * s);
  offsetX = ox;
  offsetY = oy;
  if (img) {
    img->setX(-(s * ox));
    img->setY(-(s * oy));
  }
}

void BitmapWrapper::updatePosition() {
  // Starts from the stored imgX and imgY, not from the current position, so repeated calls do not
  // add up.
  const platform::Point anchor = cacheParentAnchor();
  setX((imgX + offsetX) * EngineState::SCALE - anchor.x);
  setY((imgY + offsetY) * EngineState::SCALE - anchor.y);
}

void BitmapWrapper::updateScale() {
  updatePosition();
  // The picture's place inside the wrapper depends on the scale too: without this an image with
  // an origin would drift by offset times the change of scale.
  if (img) {
    img->setX(-(EngineState::SCALE * offsetX));
    img->setY(-(EngineState::SCALE * offsetY));
  }
}

bool BitmapWrapper::set_smoothing(bool value) {
  if (img) img->setSmoothing(value);
  return value;
}

BitmapTweenProperties& BitmapWrapper::get_tweenProps() {
  if (!tweenProps_) tweenProps_ = std::make_unique<BitmapTweenProperties>(*this);
  return *tweenProps_;
}

const core::ClassInfo& BitmapWrapper::staticClassInfo() {
  static const core::ClassInfo info =
      core::ClassBuilder<BitmapWrapper>("virelon.graphics.BitmapWrapper")
          .field("img", &BitmapWrapper::img)
          .field("offsetX", &BitmapWrapper::offsetX)
          .field("offsetY", &BitmapWrapper::offsetY)
          .property("smoothing", &BitmapWrapper::get_smoothing, &BitmapWrapper::set_smoothing)
          .property("imgX", &BitmapWrapper::get_imgX, &BitmapWrapper::set_imgX)
          .property("imgY", &BitmapWrapper::get_imgY, &BitmapWrapper::set_imgY)
          .method("get_imgX", &BitmapWrapper::get_imgX)
          .method("get_imgY", &BitmapWrapper::get_imgY)
          .method("set_imgX", &BitmapWrapper::set_imgX)
          .method("set_imgY", &BitmapWrapper::set_imgY)
          .method("setOrigin", &BitmapWrapper::setOrigin)
          .method("updatePosition", &BitmapWrapper::updatePosition)
          .method("updateScale", &BitmapWrapper::updateScale)
          .method("get_smoothing", &BitmapWrapper::get_smoothing)
          .method("set_smoothing", &BitmapWrapper::set_smoothing)
          .factory([](std::span<const core::Value> args) {
            std::shared_ptr<platform::Bitmap> picture;
            if (!args.empty()) {
              // The argument may be either kind: a bitmap is wrapped as it is, image data gets a
              // new Bitmap around it, and with no argument the wrapper holds no picture.
              picture = args[0].objectAs<platform::Bitmap>();
              if (auto image = args[0].objectAs<platform::BitmapData>()) {
                picture = std::make_shared<platform::Bitmap>(std::move(image));
              }
            }
            return std::make_shared<BitmapWrapper>(std::move(picture));
          })
          .build();
  return info;
}

}  // namespace virelon::graphics
