/*
 * Shows an image background in a scene layer and moves it with the camera. load() picks the
 * display child from the model: a ScrollingBitmap when the background scrolls or repeats,
 * otherwise a plain bitmap. On each step updatePosition() either hands the camera to the
 * ScrollingBitmap, which moves its own copies, or moves the whole layer, and then advances the
 * frame animation.
 */
#include "virelon/models/background/BackgroundLayer.h"

#include <cmath>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "virelon/Config.h"
#include "virelon/Data.h"
#include "virelon/utils/EngineState.h"

namespace virelon::models {

namespace {

// Offsets of image1 ... image9 around image1, in image widths and heights.
constexpr int kBlock[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}};

int32_t screenPixelsX() { return core::toInt32(EngineState::screenWidth * EngineState::SCALE); }
int32_t screenPixelsY() { return core::toInt32(EngineState::screenHeight * EngineState::SCALE); }

}  // namespace

// ---- ScrollingBitmap -----------------------------------------------------------------------------

ScrollingBitmap::ScrollingBitmap(std::shared_ptr<platform::BitmapData> image, double vx, double vy, double px,
                                 double py, int32_t id, bool repeating, int32_t coverWidth, int32_t coverHeight)
    : parallax(px != 0 || py != 0),
      scrolling(vx != 0 || vy != 0),
      xVelocity(vx),
      yVelocity(vy),
      parallaxX(px),
      parallaxY(py),
      backgroundID(id),
      repeats(repeating) {
  const int iw = image ? image->width() : 0, ih = image ? image->height() : 0;
  // A cover size counts only for a repeating background; otherwise the block has the image's size,
  // or 0 without an image.
  blockWidth_ = repeats && coverWidth > 0 ? coverWidth : iw;
  blockHeight_ = repeats && coverHeight > 0 ? coverHeight : ih;
  const int count = repeats ? 9 : 1;
  for (int i = 0; i < count; ++i) images[size_t(i)] = std::make_shared<platform::Shape>();
  fill(image);
  // Measured from the drawn shape, so fill() must run before the copies are placed; they sit one
  // such width or height apart.
  cacheWidth = images[0]->width();
  cacheHeight = images[0]->height();
  for (int i = 0; i < count; ++i) {
    images[size_t(i)]->setX(kBlock[i][0] * cacheWidth);
    images[size_t(i)]->setY(kBlock[i][1] * cacheHeight);
    addChild(images[size_t(i)]);
  }
}

void ScrollingBitmap::fill(const std::shared_ptr<platform::BitmapData>& image) {
  for (auto& block : images) {
    if (!block) continue;
    platform::Graphics& g = block->graphics();
    g.clear();
    if (!image || image->width() <= 0 || image->height() <= 0) continue;
    g.beginBitmapFill(image, nullptr, true, false);
    g.drawRect(0, 0, blockWidth_, blockHeight_);
    g.endFill();
  }
}

void ScrollingBitmap::setImage(const std::shared_ptr<platform::BitmapData>& image) { fill(image); }

void ScrollingBitmap::update(double cameraX, double cameraY, double) {
  bool fromCamera = false;
  if (parallax) {
    xPos = -double(core::toInt32(cameraX * parallaxX));
    yPos = -double(core::toInt32(cameraY * parallaxY));
    fromCamera = true;
  } else if (running) {
    xPos = yPos = 0;
  } else {
    xPos = xP;
    yPos = yP;
  }
  if (scrolling && running) {
    // The speed is in tenths per call: at xVelocity 5 and SCALE 1, xP goes 0.5, 1.0, 1.5, 2.0, and
    // the floor below moves the picture on every second call.
    xP += xVelocity / 10 * EngineState::SCALE;
    yP += yVelocity / 10 * EngineState::SCALE;
    if (repeats) {
      // The copies look the same one block further on, so the offset can restart at 0 and stays
      // within one block.
      if (xP < -cacheWidth || xP > cacheWidth) xP = 0;
      if (yP < -cacheHeight || yP > cacheHeight) yP = 0;
    }
    xPos += std::floor(xP);
    yPos += std::floor(yP);
    curStep += 1;
    if (curStep >= 1) {
      curStep -= std::floor(curStep);
      resetPositions();
    }
  } else if (fromCamera) {
    resetPositions();
  }
}

void ScrollingBitmap::resetPositions() {
  cacheWidth = images[0]->width();
  cacheHeight = images[0]->height();
  if (repeats) {
    // fmod keeps the sign: at -1500 with blocks 640 wide xPos becomes -220, and the copy to the
    // right starts at 420. The check on cacheWidth keeps a zero divisor out of fmod, which would
    // yield NaN.
    if (cacheWidth > 0 && xPos < -cacheWidth) xPos = std::fmod(xPos, cacheWidth);
    if (cacheHeight > 0 && yPos < -cacheHeight) yPos = std::fmod(yPos, cacheHeight);
  }
  const int count = repeats ? 9 : 1;
  for (int i = 0; i < count; ++i) {
    images[size_t(i)]->setX(xPos + kBlock[i][0] * cacheWidth);
    images[size_t(i)]->setY(yPos + kBlock[i][1] * cacheHeight);
  }
}

// ---- BackgroundLayer -----------------------------------------------------------------------------

BackgroundLayer::BackgroundLayer(int32_t id, std::string name, int32_t layerOrder, double sx, double sy,
                                 double layerOpacity, platform::BlendMode blendMode, int32_t resource, bool custom)
    : RegularLayer(id, std::move(name), layerOrder, sx, sy, layerOpacity, blendMode),
      resourceID(resource),
      customScroll(custom) {
  takeModel(resourceID);
}

void BackgroundLayer::takeModel(int32_t id) {
  // Anything but an image background under that id (a data error) shows nothing.
  model = id == -1 ? nullptr : std::dynamic_pointer_cast<ImageBackground>(Data::get().resources.get(id));
}

// Only adds a child, so loadFromImg() and reload() take the old one off first.
void BackgroundLayer::load() {
  if (!model || !model->img) {
    core::traceAt("BackgroundLayer", 48, "Warning: Could not load a background. Ignoring...");
    return;
  }
  bitmap = std::make_shared<platform::Bitmap>(model->img, platform::PixelSnapping::Auto, true);
  bitmap->setSmoothing(Config::antialias);
  currIndex = 0;
  currTime = 0;
  frameCount = int32_t(model->frames.size());
  isAnimated = frameCount > 1;
  // drawRepeated() sets the cover size that the ScrollingBitmap below is built with, so it has to
  // come first. An image 300 wide on a screen of 640 gets 640 + 300 - 40 = 900.
  if (model->repeats && !model->repeated) model->drawRepeated(screenPixelsX(), screenPixelsY());

  double px = 0, py = 0;
  if (customScroll) {
    px = scrollFactorX;
    py = scrollFactorY;
  } else if (model->repeats) {
    px = model->parallaxX;
    py = model->parallaxY;
  } else {
    // An image between screen and scene size scrolls so that its far edge meets the screen's
    // far edge at the scene's end; smaller or larger images stay fixed.
    const double iw = model->img->width(), ih = model->img->height();
    const double sw = screenPixelsX(), sh = screenPixelsY();
    const double cw = core::toInt32(EngineState::sceneWidth * EngineState::SCALE);
    const double ch = core::toInt32(EngineState::sceneHeight * EngineState::SCALE);
    // With image 1000, screen 640 and scene 1600, px = 1 - 600 / 960 = 0.375. When the camera is
    // at 960, the scene's end, the image has moved by 360, exactly its surplus over the screen.
    // The strict comparisons also keep cw - sw above 0.
    if (sw < iw && iw < cw) px = 1 - (cw - iw) / (cw - sw);
    if (sh < ih && ih < ch) py = 1 - (ch - ih) / (ch - sh);
  }

  if (auto* scrolling = dynamic_cast<ScrollingBackground*>(model.get())) {
    bgChild = std::make_shared<ScrollingBitmap>(model->img, scrolling->xVelocity, scrolling->yVelocity, px, py,
                                                resourceID, model->repeats, model->coverWidth, model->coverHeight);
  } else if (model->repeats) {
    bgChild = std::make_shared<ScrollingBitmap>(model->img, 0, 0, px, py, resourceID, true, model->coverWidth,
                                                model->coverHeight);
  } else {
    bgChild = bitmap;
    cacheWidth = model->img->width();
    cacheHeight = model->img->height();
    // updatePosition() moves the layer by these factors, so the ones worked out here replace the
    // earlier values.
    scrollFactorX = px;
    scrollFactorY = py;
  }
  addChild(bgChild);
}

void BackgroundLayer::loadFromImg(std::shared_ptr<platform::BitmapData> image, bool tiled) {
  // A second image replaces the first instead of stacking on it.
  if (bgChild) {
    removeChild(bgChild.get());
    bgChild = nullptr;
  }
  // A ScrollingBackground, even at speed 0, makes load() choose a ScrollingBitmap, so
  // setScrollSpeed() can set it moving later. Its one frame means no animation.
  auto own = std::make_shared<ScrollingBackground>(-1, -1, std::string(), std::vector<int32_t>{100}, 0, 0, tiled, 0, 0);
  own->img = image;
  own->frames = {std::move(image)};
  model = std::move(own);
  load();
}

void BackgroundLayer::reload(int32_t id) {
  if (bgChild) {
    removeChild(bgChild.get());
    bgChild = nullptr;
  }
  resourceID = id;
  takeModel(id);
  load();
}

void BackgroundLayer::setImage(std::shared_ptr<platform::BitmapData> image) {
  if (!model || !bitmap) return;
  bitmap->setBitmapData(std::move(image));
  currIndex = 0;
  currTime = 0;
  frameCount = int32_t(model->frames.size());
  isAnimated = frameCount > 1;
}

// The factors are kept in both places: the layer's own move a plain bitmap, the child's move its
// copies. Two zeros switch the child's parallax off.
void BackgroundLayer::setScrollFactor(double x, double y) {
  scrollFactorX = x;
  scrollFactorY = y;
  if (auto* s = scrollingChild()) {
    s->parallaxX = x;
    s->parallaxY = y;
    s->parallax = x != 0 || y != 0;
  }
}

void BackgroundLayer::setScrollSpeed(double x, double y) {
  if (auto* s = scrollingChild()) {
    s->xVelocity = x;
    s->yVelocity = y;
    s->scrolling = x != 0 || y != 0;
  }
}

void BackgroundLayer::updatePosition(double cameraX, double cameraY, double elapsed) {
  if (auto* s = scrollingChild()) {
    s->update(cameraX, cameraY, elapsed);
  } else {
    setX(-double(core::toInt32(cameraX * scrollFactorX)));
    setY(-double(core::toInt32(cameraY * scrollFactorY)));
  }
  if (isAnimated) updateAnimation(elapsed);
}

void BackgroundLayer::updateAnimation(double elapsed) {
  currTime += elapsed;
  // A reload() that found no background leaves isAnimated as it was, so the model can be null
  // here.
  if (!model) return;
  // A missing duration counts as 0 and changes the frame at once. With a duration of 100 and calls
  // of 30, the fourth call reaches 120, steps one frame and drops the extra 20.
  const double d = currIndex >= 0 && size_t(currIndex) < model->durations.size() ? model->durations[size_t(currIndex)] : 0;
  if (currTime < d) return;
  currTime = 0;
  currIndex = currIndex + 1 >= frameCount ? 0 : currIndex + 1;
  // frameCount dates from load() or setImage(), while the model's own list may have been replaced
  // since.
  if (size_t(currIndex) >= model->frames.size()) return;
  if (auto* s = scrollingChild()) {
    cacheIndex = currIndex;
    if (model->repeats) model->drawRepeated(screenPixelsX(), screenPixelsY());
    currIndex = cacheIndex;
    s->setImage(model->frames[size_t(currIndex)]);
  } else if (bitmap) {
    bitmap->setBitmapData(model->frames[size_t(currIndex)]);
  }
}

}  // namespace virelon::models
