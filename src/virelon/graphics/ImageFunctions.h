#pragma once
// What scripts do with attached images and colour filters: attach a BitmapWrapper to an actor, a
// scene layer or the HUD, detach it, move it in its parent's stacking order, give it an origin,
// place and tween it, and give its picture a colour filter; and the ready-made colour-matrix
// filters. Positions are scene units. A none image makes every function return at once (the
// order query answers -1). The scripting interface forwards its functions of these names here.
#include <cstdint>
#include <memory>

#include "platform/display/Filters.h"
#include "virelon/graphics/BitmapWrapper.h"

namespace virelon::models {
class Actor;
class Layer;
}  // namespace virelon::models

namespace virelon::utils::motion {
class EasingFunction;
}

namespace virelon::graphics {

struct ImageFunctions {
  using Easing = std::shared_ptr<utils::motion::EasingFunction>;

  // pos 2 puts the image behind everything else of its parent; any other value on top.
  static void attachImageToActor(const BitmapWrapperPtr& img, const std::shared_ptr<models::Actor>& actor, int32_t x,
                                 int32_t y, int32_t pos = 1);
  static void attachImageToHUD(const BitmapWrapperPtr& img, int32_t x, int32_t y);
  static void attachImageToLayer(const BitmapWrapperPtr& img, const std::shared_ptr<models::Layer>& layer, int32_t x,
                                 int32_t y, int32_t pos = 1);
  static void removeImage(const BitmapWrapperPtr& img);

  // Indexes count every display child of the parent, not only attached images.
  static void bringImageBack(const BitmapWrapperPtr& img);
  static void bringImageForward(const BitmapWrapperPtr& img);
  static void bringImageToBack(const BitmapWrapperPtr& img);
  static void bringImagetoFront(const BitmapWrapperPtr& img);
  static int32_t getOrderForImage(const BitmapWrapperPtr& img);
  static void setOrderForImage(const BitmapWrapperPtr& img, int32_t order);

  static void setOriginForImage(const BitmapWrapperPtr& img, double x, double y);
  static void setXForImage(const BitmapWrapperPtr& img, double x);
  static void setYForImage(const BitmapWrapperPtr& img, double y);

  // Tweens restart from the image's current values; durations in seconds, none easing is linear.
  static void moveImageTo(const BitmapWrapperPtr& img, double x, double y, double duration = 1, Easing easing = nullptr);
  static void moveImageBy(const BitmapWrapperPtr& img, double x, double y, double duration = 1, Easing easing = nullptr);
  static void spinImageTo(const BitmapWrapperPtr& img, double angle, double duration = 1, Easing easing = nullptr);
  static void spinImageBy(const BitmapWrapperPtr& img, double angle, double duration = 1, Easing easing = nullptr);
  static void fadeImageTo(const BitmapWrapperPtr& img, double value, double duration = 1, Easing easing = nullptr);
  static void growImageTo(const BitmapWrapperPtr& img, double scaleX = 1, double scaleY = 1, double duration = 1,
                          Easing easing = nullptr);

  // The picture's filters become the wrapper's own followed by this one.
  static void setFilterForImage(const BitmapWrapperPtr& img, const std::shared_ptr<platform::BitmapFilter>& filter);
  static void clearFiltersForImage(const BitmapWrapperPtr& img);

  // Colour-matrix filters.
  static std::shared_ptr<platform::ColorMatrixFilter> createBrightnessFilter(double amount);
  static std::shared_ptr<platform::ColorMatrixFilter> createHueFilter(double h);
  static std::shared_ptr<platform::ColorMatrixFilter> createSaturationFilter(double s);
  static std::shared_ptr<platform::ColorMatrixFilter> createTintFilter(int32_t color, double amount = 1);
  static std::shared_ptr<platform::ColorMatrixFilter> createGrayscaleFilter();
  static std::shared_ptr<platform::ColorMatrixFilter> createNegativeFilter();
  static std::shared_ptr<platform::ColorMatrixFilter> createSepiaFilter();
};

}  // namespace virelon::graphics
