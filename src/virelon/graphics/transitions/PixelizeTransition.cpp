/*
 * Shows the scene through one Bitmap whose image is rewritten every frame in blocks of a tweened
 * size. start() picks the path: with a GL renderer, draw() only records the block size and grid,
 * and a step on the transition layer does the drawing later in the frame; otherwise draw()
 * photographs and fills the blocks itself. Both paths take their grid from layOutGrid(), which
 * keeps their pictures alike.
 */
#include "virelon/graphics/transitions/PixelizeTransition.h"

#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "virelon/graphics/transitions/ShapedTransitions.h"
#include "virelon/graphics/transitions/TransitionScreen.h"

namespace virelon::graphics {

void PixelizeTransition::start() {
  active_ = true;
  const TransitionScreen screen = TransitionScreen::current();
  pixelRect = platform::Rectangle(0, 0, 0, 0);
  if (platform::render::gl::GlRenderer* gpu = GpuTransitionStep::renderer()) {
    sceneTarget_ = GpuTransitionStep::whiteTarget(*gpu, screen.pixelW(), screen.pixelH());
    shownTarget_ = GpuTransitionStep::whiteTarget(*gpu, screen.pixelW(), screen.pixelH());
    srcImg = sceneTarget_->image();
    displayImg = shownTarget_->image();
    // The step reads gpuSize_, pixelRect and halfSize when the renderer runs it, so draw() must
    // have set them earlier in the frame. While gpuSize_ is still 0 it leaves the shown texture
    // white.
    step_ = std::make_shared<GpuTransitionStep>([this](platform::render::gl::GlRenderer& r) {
      if (gpuSize_ == 1) {
        GpuTransitionStep::photographScene(r, *shownTarget_);
      } else if (gpuSize_ > 1) {
        GpuTransitionStep::photographScene(r, *sceneTarget_);
        step_->pixelize(r, *sceneTarget_, *shownTarget_, pixelRect.x, pixelRect.y, gpuSize_, halfSize);
      }
    });
    // Added before displayBitmap, so the texture is composed by the time the bitmap showing it is
    // drawn.
    addToTransitionLayer(step_);
  } else {
    srcImg = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
    displayImg = platform::BitmapData::create(screen.pixelW(), screen.pixelH());
  }
  displayBitmap = std::make_shared<platform::Bitmap>(displayImg);
  addToTransitionLayer(displayBitmap);
  pixelSizeTween = std::make_shared<utils::motion::TweenFloat>();
  pixelSizeTween->tween(beginPixelSize, endPixelSize, utils::motion::Easing::linear(), core::toInt32(duration * 1000));
  pixelSizeTween->doOnComplete([this] { stop(); });
}

void PixelizeTransition::draw() {
  if (!pixelSizeTween || !srcImg || !displayImg) return;
  const int32_t size = core::toInt32(pixelSizeTween->value);
  if (step_) {
    // The step does the work when the renderer reaches it, later in this frame.
    gpuSize_ = size;
    if (size > 1) {
      const TransitionScreen screen = TransitionScreen::current();
      layOutGrid(size, screen.w, screen.h);
    }
    return;
  }
  // Blocks of one pixel are the scene itself, so the photograph goes straight into the shown
  // image.
  if (size == 1) {
    photographScene(*displayImg);
    return;
  }
  // Sizes below 1 have no block grid; they are outside what the factories make.
  if (size < 1) return;
  photographScene(*srcImg);
  const TransitionScreen screen = TransitionScreen::current();
  pixelize(size, screen.w, screen.h);
}

// Rounds the block counts up so the grid covers the screen, then centres the excess. For 800 x 600
// and size 14 that is 58 x 43 blocks, or 812 x 602 pixels; the overflows are 12 and 2, the grid
// starts at (-6, -1) and halfSize is 7.
void PixelizeTransition::layOutGrid(int32_t size, double w, double h) {
  c = core::toInt32(std::ceil(w / size));
  r = core::toInt32(std::ceil(h / size));
  xOverflow = core::toInt32(double(size) * c - w);
  yOverflow = core::toInt32(double(size) * r - h);
  pixelRect.x = -xOverflow * 0.5;
  pixelRect.y = -yOverflow * 0.5;
  pixelRect.width = pixelRect.height = size;
  halfSize = core::toInt32(size * 0.5);
}

void PixelizeTransition::pixelize(int32_t size, double w, double h) {
  layOutGrid(size, w, h);
  // Blocks of one row and one column never overlap (each starts where the one before ends), so
  // each block is one clipped rectangle fill: the same picture as writing its pixels one by one.
  const int dw = displayImg->width(), dh = displayImg->height();
  uint32_t* out = displayImg->mutablePixels();
  for (int32_t row = 0; row < r; ++row) {
    const int y0 = std::max(0, core::toInt32(pixelRect.y));
    const int y1 = std::min(dh, core::toInt32(pixelRect.y + pixelRect.height));
    for (int32_t col = 0; col < c; ++col) {
      // The sample lies halfSize in from the unclipped corner; with a start of (-6, -1) and
      // halfSize 7 the first block reads pixel (1, 6).
      const uint32_t colour =
          srcImg->getPixel32(core::toInt32(halfSize + pixelRect.x), core::toInt32(halfSize + pixelRect.y));
      const int x0 = std::max(0, core::toInt32(pixelRect.x));
      const int x1 = std::min(dw, core::toInt32(pixelRect.x + pixelRect.width));
      // A block wholly outside the image has no columns left after clipping, and std::fill needs
      // an ordered range.
      if (x0 < x1) {
        for (int y = y0; y < y1; ++y) std::fill(out + size_t(y) * size_t(dw) + x0, out + size_t(y) * size_t(dw) + x1, colour);
      }
      pixelRect.x += size;
    }
    // The inner loop has carried x past the last column. y likewise ends below the grid, so every
    // block frame must begin with layOutGrid().
    pixelRect.x = -xOverflow * 0.5;
    pixelRect.y += size;
  }
}

void PixelizeTransition::cleanup() {
  removeFromTransitionLayer(displayBitmap);
  // step_ is null when the CPU path ran.
  removeFromTransitionLayer(step_);
}

}  // namespace virelon::graphics
