#pragma once
// An attached image: a picture a script puts on an actor, a scene layer or the HUD, placed in
// scene units relative to its parent and moved, turned, faded and scaled by its own tweens.
// The wrapper is a sprite whose only child is the picture. Its display position is
//   (imgX + offsetX) * EngineState::SCALE - anchor.x,  (imgY + offsetY) * EngineState::SCALE - anchor.y
// and the picture sits inside it at -offset * EngineState::SCALE, so the wrapper's own (0, 0) is the
// origin about which it turns and scales. The anchor is the parent's: on an actor, the actor's
// own anchor point (read live, so the image follows the actor's picture); elsewhere zero.
#include <memory>

#include "core/Object.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Point.h"
#include "virelon/graphics/EngineScaleUpdateListener.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

class BitmapWrapper;

// The four tweens of an attached image, made once and restarted for every later tween of the
// same kind.
class BitmapTweenProperties {
 public:
  explicit BitmapTweenProperties(BitmapWrapper& bmp);
  BitmapTweenProperties(const BitmapTweenProperties&) = delete;
  BitmapTweenProperties& operator=(const BitmapTweenProperties&) = delete;

  void onUpdateXY();
  void onUpdateAngle();
  void onUpdateAlpha();
  void onUpdateScaleXY();
  void pause();
  void unpause();
  // Removes every active one from the tween manager; inactive ones are left alone.
  void cancel();

  utils::motion::TweenFloat2 xy;       // imgX, imgY
  utils::motion::TweenFloat angle;     // rotation in degrees
  utils::motion::TweenFloat alpha;     // the wrapper's alpha
  utils::motion::TweenFloat2 scaleXY;  // horizontal and vertical scale
  BitmapWrapper& bmp;
};

// Reached by name as "virelon.graphics.BitmapWrapper": imgX, imgY and smoothing are written
// through their setters; made by name around a picture (a bitmap, or an image, which gets a new
// bitmap of its own).
class BitmapWrapper : public platform::Sprite, public EngineScaleUpdateListener {
  CORE_REFLECTED_CLASS()

 public:
  // The wrapper is not placed: its position stays (0, 0) until a setter or updatePosition runs.
  explicit BitmapWrapper(std::shared_ptr<platform::Bitmap> img);
  ~BitmapWrapper() override;

  double get_imgX() const { return imgX; }
  double get_imgY() const { return imgY; }
  double set_imgX(double value);
  double set_imgY(double value);
  // Moves the origin to (x, y) scene units from the picture's top-left corner, leaving an
  // unturned, unscaled picture where it is on screen.
  void setOrigin(double x, double y);
  void updatePosition();
  // Places the wrapper and the picture inside it again for the current engine scale.
  void updateScale() override;
  bool get_smoothing() const { return img && img->smoothing(); }
  bool set_smoothing(bool value);
  // Made on first use.
  BitmapTweenProperties& get_tweenProps();
  bool hasTweenProps() const { return tweenProps_ != nullptr; }

  // The parent's anchor: a point inside `owner` (an actor's anchor), read each time the wrapper
  // is placed for as long as the owner lives; unbound (and after the owner is gone) it is zero.
  void bindAnchor(std::weak_ptr<const void> owner, const platform::Point* anchor);
  void unbindAnchor();
  bool anchorBound() const { return anchor_ != nullptr; }
  platform::Point cacheParentAnchor() const;

  std::shared_ptr<platform::Bitmap> img;
  double offsetX = 0, offsetY = 0;
  double imgX = 0, imgY = 0;

 private:
  std::weak_ptr<const void> anchorOwner_;
  const platform::Point* anchor_ = nullptr;
  std::unique_ptr<BitmapTweenProperties> tweenProps_;
};

using BitmapWrapperPtr = std::shared_ptr<BitmapWrapper>;

}  // namespace virelon::graphics
