#pragma once
// The pixelize transition: the live scene shown as a grid of square blocks of one colour each,
// the block size following a linear tween. The leaving form coarsens the old scene (1 to 15),
// the entering form refines the new one (15 to 1). Each block takes the colour of one sample
// point of a photograph of the scene; the grid is centred, so the border blocks stick out by
// half the overflow on each side. The photograph holds only the background layer and the scene
// container, so the HUD is hidden while it runs. Where the GL renderer draws, the photograph and
// the block pass are done on the GPU (srcImg and displayImg then stand for textures).
#include <cstdint>
#include <memory>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Rectangle.h"
#include "virelon/graphics/transitions/GpuTransitionStep.h"
#include "virelon/graphics/transitions/Transition.h"
#include "virelon/utils/motion/Tween.h"

namespace virelon::graphics {

class PixelizeTransition : public Transition {
 public:
  PixelizeTransition(double durationSeconds, int32_t beginPixelSize, int32_t endPixelSize)
      : Transition(durationSeconds), beginPixelSize(beginPixelSize), endPixelSize(endPixelSize) {}
  void start() override;
  void draw() override;
  void cleanup() override;

  // One block frame of srcImg into displayImg at the given block size (2 or more), for a screen
  // of w x h device pixels.
  void pixelize(int32_t size, double w, double h);
  // The grid of one block frame (c, r, the overflows, pixelRect's start and size, halfSize).
  void layOutGrid(int32_t size, double w, double h);

  std::shared_ptr<utils::motion::TweenFloat> pixelSizeTween;
  int32_t beginPixelSize;
  int32_t endPixelSize;
  std::shared_ptr<platform::BitmapData> srcImg, displayImg;
  std::shared_ptr<platform::Bitmap> displayBitmap;
  int32_t c = 0, r = 0;  // block columns and rows of the last block frame
  int32_t xOverflow = 0, yOverflow = 0;
  platform::Rectangle pixelRect;
  int32_t halfSize = 0;

 private:
  // The GPU path: the scene's texture, the shown texture, the step drawing them, and the block
  // size of the frame to draw (0: nothing to draw yet).
  std::shared_ptr<platform::render::gl::GlRenderTarget> sceneTarget_, shownTarget_;
  std::shared_ptr<GpuTransitionStep> step_;
  int32_t gpuSize_ = 0;
};

}  // namespace virelon::graphics
