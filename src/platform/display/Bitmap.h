#pragma once

#include <memory>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"

namespace platform {

// When a bitmap's drawn position is rounded to whole device pixels.
enum class PixelSnapping {
  Never,
  Always,  // whenever the bitmap is drawn
  Auto,    // only when drawn unscaled and unrotated
};

// A leaf showing one image at its own origin. Smoothing (bilinear sampling) is off unless set.
class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, PixelSnapping snapping = PixelSnapping::Auto,
                  bool smoothing = false)
      : bitmapData_(std::move(data)), pixelSnapping_(snapping), smoothing_(smoothing) {}

  DisplayKind displayKind() const override { return DisplayKind::Bitmap; }

  const std::shared_ptr<BitmapData>& bitmapData() const { return bitmapData_; }
  void setBitmapData(std::shared_ptr<BitmapData> d) { bitmapData_ = std::move(d); }
  PixelSnapping pixelSnapping() const { return pixelSnapping_; }
  void setPixelSnapping(PixelSnapping s) { pixelSnapping_ = s; }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s) { smoothing_ = s; }

  Rectangle contentBounds() const override {
    return bitmapData_ ? Rectangle(0, 0, bitmapData_->width(), bitmapData_->height()) : Rectangle();
  }

 private:
  std::shared_ptr<BitmapData> bitmapData_;
  PixelSnapping pixelSnapping_;
  bool smoothing_;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}  // namespace platform
