/*
 * Attaches image wrappers to actors, layers and the HUD, and then restacks, tweens and filters
 * them. Attaching makes the wrapper a display child and also enters it in the parent's
 * attachedImages; removeImage undoes both for actors and layers, so the two records should change
 * together. Restacking works through the child index in the parent, and moveToIndex drops a target
 * outside the range. Tweens start from the wrapper's current values, and the filter makers return
 * new colour matrices that setFilterForImage can put on the picture.
 */
#include "virelon/graphics/ImageFunctions.h"

#include <algorithm>

#include "core/Numbers.h"
#include "virelon/Config.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/actor/Actor.h"
#include "virelon/models/scene/Layers.h"
#include "virelon/utils/ColorMatrix.h"

namespace virelon::graphics {

namespace {

// Fractions of a millisecond are cut: 0.25 seconds give 250.
int32_t milliseconds(double seconds) { return core::toInt32(seconds * 1000); }

// The image's place among its parent's children, or -1 (with no parent).
int32_t indexInParent(const BitmapWrapper& img) {
  const auto* parent = img.parent();
  return parent ? parent->getChildIndex(&img) : -1;
}

void moveToIndex(const BitmapWrapper& img, int32_t index) {
  auto* parent = img.parent();
  // An index out of range is ignored, not clamped. The callers rely on this: moving the rearmost
  // image back asks for -1, moving the front one forward asks for numChildren, and both leave the
  // order alone.
  if (parent && index >= 0 && index < parent->numChildren()) parent->setChildIndex(&img, index);
}

void appendOnce(std::vector<platform::DisplayObjectPtr>& list, const platform::DisplayObjectPtr& img) {
  // Compares pointers, so two wrappers showing the same picture count as different images.
  if (std::find(list.begin(), list.end(), img) == list.end()) list.push_back(img);
}

void eraseFirst(std::vector<platform::DisplayObjectPtr>& list, const platform::DisplayObject* img) {
  // Removes one entry per call, which matters for lists that may hold an image twice.
  auto it = std::find_if(list.begin(), list.end(), [img](const auto& p) { return p.get() == img; });
  if (it != list.end()) list.erase(it);
}

void placeAndSmooth(BitmapWrapper& img, int32_t x, int32_t y) {
  img.set_imgX(x);
  img.set_imgY(y);
  // The antialias setting is read when the image is attached.
  img.set_smoothing(Config::antialias);
}

// Takes four rows of five numbers, for red, green, blue and alpha out: the factors for the four
// input channels, then an offset on the 0 to 255 scale.
std::shared_ptr<platform::ColorMatrixFilter> fixed(const platform::ColorMatrixFilter::Values& rows) {
  return std::make_shared<platform::ColorMatrixFilter>(rows);
}

}  // namespace

void ImageFunctions::attachImageToActor(const BitmapWrapperPtr& img, const std::shared_ptr<models::Actor>& actor,
                                        int32_t x, int32_t y, int32_t pos) {
  if (!img || !actor) return;
  actor->addChild(img);
  // The image was added on top, so it is moved to index 0, where it draws first and lies behind
  // its siblings.
  if (pos == 2) actor->setChildIndex(img.get(), 0);
  img->bindAnchor(actor, &actor->cacheAnchor);
  placeAndSmooth(*img, x, y);
  // Listed every time it is attached: attaching twice lists it twice, as the actor keeps it.
  actor->attachedImages.push_back(img);
}

void ImageFunctions::attachImageToHUD(const BitmapWrapperPtr& img, int32_t x, int32_t y) {
  // The scene is tested before its HUD layer, so running without a scene does nothing.
  if (!img || models::SceneWorld::current == nullptr || !models::SceneWorld::current->hudLayer) return;
  const auto& hud = models::SceneWorld::current->hudLayer;
  hud->addChild(img);
  hud->attachedImages.push_back(img);
  placeAndSmooth(*img, x, y);
}

void ImageFunctions::attachImageToLayer(const BitmapWrapperPtr& img, const std::shared_ptr<models::Layer>& layer,
                                        int32_t x, int32_t y, int32_t pos) {
  if (!img || !layer) return;
  if (pos == 2) {
    layer->addChildAt(img, 0);
  } else {
    layer->addChild(img);
  }
  // Attaching again to the same layer keeps one entry, unlike the actor and HUD lists.
  appendOnce(layer->attachedImages, img);
  placeAndSmooth(*img, x, y);
}

void ImageFunctions::removeImage(const BitmapWrapperPtr& img) {
  if (!img) return;
  // Read before the removal because the parent's type decides which list has to forget the image.
  // A parent that is neither actor nor layer just loses the child.
  auto* parent = img->parent();
  if (parent == nullptr) return;
  if (auto* actor = dynamic_cast<models::Actor*>(parent)) {
    eraseFirst(actor->attachedImages, img.get());
  } else if (auto* layer = dynamic_cast<models::Layer*>(parent)) {
    eraseFirst(layer->attachedImages, img.get());
  }
  parent->removeChild(img.get());
}

void ImageFunctions::bringImageBack(const BitmapWrapperPtr& img) {
  if (img && img->parent()) moveToIndex(*img, indexInParent(*img) - 1);
}

void ImageFunctions::bringImageForward(const BitmapWrapperPtr& img) {
  if (img && img->parent()) moveToIndex(*img, indexInParent(*img) + 1);
}

void ImageFunctions::bringImageToBack(const BitmapWrapperPtr& img) {
  if (img && img->parent()) moveToIndex(*img, 0);
}

void ImageFunctions::bringImagetoFront(const BitmapWrapperPtr& img) {
  // Indexes start at 0, so the front is the count minus one.
  if (img && img->parent()) moveToIndex(*img, img->parent()->numChildren() - 1);
}

int32_t ImageFunctions::getOrderForImage(const BitmapWrapperPtr& img) { return img ? indexInParent(*img) : -1; }

void ImageFunctions::setOrderForImage(const BitmapWrapperPtr& img, int32_t order) {
  if (img && img->parent()) moveToIndex(*img, order);
}

void ImageFunctions::setOriginForImage(const BitmapWrapperPtr& img, double x, double y) {
  if (img) img->setOrigin(x, y);
}

void ImageFunctions::setXForImage(const BitmapWrapperPtr& img, double x) {
  if (img) img->set_imgX(x);
}

void ImageFunctions::setYForImage(const BitmapWrapperPtr& img, double y) {
  if (img) img->set_imgY(y);
}

void ImageFunctions::moveImageTo(const BitmapWrapperPtr& img, double x, double y, double duration, Easing easing) {
  if (!img) return;
  // Starts from imgX and imgY, the wrapper's own scene position, and drives both axes with one
  // tween so they share easing and duration.
  img->get_tweenProps().xy.tween(img->imgX, x, img->imgY, y, std::move(easing), milliseconds(duration));
}

void ImageFunctions::moveImageBy(const BitmapWrapperPtr& img, double x, double y, double duration, Easing easing) {
  if (!img) return;
  // The target is fixed now, from the place reached so far: an image at 40 on its way to 100 that
  // is moved by 10 heads for 50, not 110.
  moveImageTo(img, img->imgX + x, img->imgY + y, duration, std::move(easing));
}

void ImageFunctions::spinImageTo(const BitmapWrapperPtr& img, double angle, double duration, Easing easing) {
  if (!img) return;
  img->get_tweenProps().angle.tween(img->rotation(), angle, std::move(easing), milliseconds(duration));
}

void ImageFunctions::spinImageBy(const BitmapWrapperPtr& img, double angle, double duration, Easing easing) {
  if (!img) return;
  // As with moveImageBy, the angle is added to the current rotation, not to the target of a spin
  // still running.
  spinImageTo(img, img->rotation() + angle, duration, std::move(easing));
}

void ImageFunctions::fadeImageTo(const BitmapWrapperPtr& img, double value, double duration, Easing easing) {
  if (!img) return;
  img->get_tweenProps().alpha.tween(img->alpha(), value, std::move(easing), milliseconds(duration));
}

void ImageFunctions::growImageTo(const BitmapWrapperPtr& img, double scaleX, double scaleY, double duration,
                                 Easing easing) {
  if (!img) return;
  // The targets are absolute scales, not factors: an image at scale 2 grown to 1 shrinks to half
  // its present size.
  img->get_tweenProps().scaleXY.tween(img->scaleX(), scaleX, img->scaleY(), scaleY, std::move(easing),
                                      milliseconds(duration));
}

void ImageFunctions::setFilterForImage(const BitmapWrapperPtr& img, const std::shared_ptr<platform::BitmapFilter>& filter) {
  if (!img || !img->img) return;
  platform::FilterList list = img->filters();
  // With a none filter, the picture still gets its list replaced by the wrapper's own.
  if (filter) list.push_back(filter);
  img->img->setFilters(list);
}

void ImageFunctions::clearFiltersForImage(const BitmapWrapperPtr& img) {
  // Empties the inner picture's list; the wrapper's own filters are not touched here.
  if (img && img->img) img->img->setFilters({});
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createBrightnessFilter(double amount) {
  utils::ColorMatrix m;
  // Scripts give percent: 50 is passed on as 0.5.
  m.adjustBrightness(amount / 100);
  return m.getFilter();
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createHueFilter(double h) {
  utils::ColorMatrix m;
  m.adjustHue(h);
  // This is the value createSaturationFilter passes on for 100.
  m.adjustSaturation(1);
  return m.getFilter();
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createSaturationFilter(double s) {
  utils::ColorMatrix m;
  m.adjustSaturation(s / 100);
  return m.getFilter();
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createTintFilter(int32_t color, double amount) {
  utils::ColorMatrix m;
  // The amount is not divided by 100 as brightness and saturation are; the default of 1 is passed
  // on as it stands.
  m.colorize(color, amount);
  return m.getFilter();
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createGrayscaleFilter() {
  // Three equal colour rows give equal channels, hence grey. The factors add up to 1.5, so the
  // result is brighter than an average: pure red 100 gives 50, but a grey of 100 gives 150. Alpha
  // is kept.
  return fixed({0.5, 0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0, 1, 0});
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createNegativeFilter() {
  // Each colour channel becomes 255 minus itself, so 200 gives 55; alpha passes through unchanged.
  return fixed({-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0});
}

std::shared_ptr<platform::ColorMatrixFilter> ImageFunctions::createSepiaFilter() {
  // Each colour row is close to an average, with factors adding up to 1, and the offsets 30, 20
  // and 0 warm it: a grey of 100 becomes 130, 120, 100.
  return fixed({0.34, 0.33, 0.33, 0, 30, 0.33, 0.34, 0.33, 0, 20, 0.33, 0.33, 0.34, 0, 0, 0, 0, 0, 1, 0});
}

}  // namespace virelon::graphics
