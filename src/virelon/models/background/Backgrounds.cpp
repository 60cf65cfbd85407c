#include "virelon/models/background/Backgrounds.h"

#include <algorithm>
#include <numbers>

#include "core/Lasting.h"
#include "core/Numbers.h"
#include "platform/display/Graphics.h"
#include "virelon/models/SceneWorld.h"
#include "virelon/utils/EngineState.h"
#include "virelon/models/Media.h"
#include "virelon/models/background/BackgroundLayer.h"
#include "virelon/models/scene/Tileset.h"

namespace virelon::models {

ImageBackground::ImageBackground(Deferred, int32_t id, int32_t atlas, std::string backgroundName,
                                 std::vector<int32_t> frameDurations, double px, double py, bool repeating)
    : Resource(id, std::move(backgroundName), atlas),
      durations(std::move(frameDurations)),
      parallaxX(px),
      parallaxY(py),
      repeats(repeating) {}

ImageBackground::ImageBackground(int32_t id, int32_t atlas, std::string backgroundName,
                                 std::vector<int32_t> frameDurations, double px, double py, bool repeating)
    : ImageBackground(Deferred{}, id, atlas, std::move(backgroundName), std::move(frameDurations), px, py, repeating) {
  if (isAtlasActive()) loadGraphics();
  repeated = false;
}

void ImageBackground::loadGraphics() {
  // Graphics come and go with scenes, also when a resource's build loads them.
  const core::lasting::Pause heap;
  if (graphicsLoaded) return;
  const size_t n = std::max<size_t>(durations.size(), 1);
  const int32_t sw = core::toInt32(EngineState::screenWidth * EngineState::SCALE);
  const int32_t sh = core::toInt32(EngineState::screenHeight * EngineState::SCALE);
  frames.clear();
  for (size_t i = 0; i < n; ++i) {
    const std::string path = graphicsPath("background-" + core::formatInt(ID) + "-" + core::formatInt(int32_t(i)) + ".png");
    std::shared_ptr<platform::BitmapData> image = Media::readImage(
        path, Media::resourceUse("background", ID, name) + (n > 1 ? ", frame " + core::formatInt(int32_t(i)) : ""));
    if (repeats && image) {
      img = std::move(image);
      repeated = false;
      drawRepeated(sw, sh);
      frames.push_back(img);
    } else {
      // A frame that cannot be read has no image; with repeats there is nothing to tile.
      frames.push_back(std::move(image));
    }
  }
  img = frames.front();
  graphicsLoaded = true;
}

void ImageBackground::unloadGraphics() {
  if (!graphicsLoaded) return;
  // The placeholder frames stay with the background, which is kept for the run, so they are made
  // in the lasting region: made in the heap during a scene switch, each would keep a page of the
  // scene's freed blocks resident. The decoded frames are let go outside it.
  std::shared_ptr<platform::BitmapData> placeholder;
  std::vector<std::shared_ptr<platform::BitmapData>> placeholders;
  {
    const core::lasting::Scope lasting;
    placeholder = platform::BitmapData::create(1, 1);
    placeholders.assign(durations.size(), placeholder);
  }
  img = std::move(placeholder);
  currFrame = 0;
  repeated = false;
  frames = std::move(placeholders);
  graphicsLoaded = false;
}

void ImageBackground::reloadGraphics(int32_t subID) {
  Resource::reloadGraphics(subID);
  if (SceneWorld::current == nullptr) return;
  // Copied: a reload replaces the layers' children, not the list.
  const auto layers = SceneWorld::current->backgroundLayers;
  for (const auto& layer : layers) {
    if (layer && layer->model.get() == this) layer->reload(layer->resourceID);
  }
}

void ImageBackground::drawRepeated(int32_t sw, int32_t sh) {
  if (!img) return;
  const int32_t iw = img->width(), ih = img->height();
  coverWidth = iw;
  coverHeight = ih;
  repeated = true;
  if ((iw >= sw && ih >= sh) || iw <= 0 || ih <= 0) return;
  const int64_t w = sw <= iw ? sw : int64_t(sw) + iw - (sw % iw);
  const int64_t h = sh <= ih ? sh : int64_t(sh) + ih - (sh % ih);
  const int64_t outW = std::max<int64_t>(w, iw), outH = std::max<int64_t>(h, ih);
  // A screen this large cannot be covered; the image stays as it is.
  if (outW * outH > platform::BitmapData::kMaxPixels) return;
  coverWidth = int32_t(outW);
  coverHeight = int32_t(outH);
}

ScrollingBackground::ScrollingBackground(int32_t id, int32_t atlas, std::string backgroundName,
                                         std::vector<int32_t> frameDurations, double px, double py, bool repeating,
                                         double vx, double vy)
    : ImageBackground(Deferred{}, id, atlas, std::move(backgroundName), std::move(frameDurations), px, py, repeating),
      xVelocity(vx),
      yVelocity(vy) {
  if (isAtlasActive()) loadGraphics();
  repeated = false;
}

GradientBackground::GradientBackground(int32_t top, int32_t bottom)
    : Resource(0, "Gradient Background", -1), topColor(top), bottomColor(bottom) {}

void GradientBackground::draw(platform::Graphics& graphics, int32_t, int32_t, int32_t width, int32_t height) {
  graphics.clear();
  platform::Matrix box;
  box.createGradientBox(width, height, std::numbers::pi / 2, 0, 0);
  // Alphas of 100 are clamped to full opacity.
  graphics.beginGradientFill(platform::GradientType::Linear, {uint32_t(topColor), uint32_t(bottomColor)}, {100, 100},
                             {0, 255}, &box, platform::SpreadMethod::Pad);
  graphics.drawRect(0, 0, width, height);
  graphics.endFill();
}

ColorBackground::ColorBackground(int32_t color)
    : Resource(0, "Color Background", -1), bgColor(color == WHITE ? 0xffffff : color) {}

void ColorBackground::draw(platform::Graphics& graphics, int32_t, int32_t, int32_t width, int32_t height) {
  if (bgColor == TRANSPARENT) return;
  graphics.clear();
  graphics.beginFill(uint32_t(bgColor), 1);
  graphics.drawRect(0, 0, width, height);
  graphics.endFill();
}

}  // namespace virelon::models
