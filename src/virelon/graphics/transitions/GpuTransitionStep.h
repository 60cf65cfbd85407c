#pragma once
// The GPU path of the transitions that rebuild the whole screen every frame (slide, pixelize).
// Where the window's GL renderer draws, such a transition puts a GpuTransitionStep on the
// transition layer below the bitmap that shows its picture: when the renderer reaches the step
// it photographs the scene into a texture and composes the picture into the bitmap's texture,
// with the same sample points and placements as the CPU path, so nothing is read back.
#include <functional>
#include <memory>

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/gl/GlRenderer.h"

namespace virelon::graphics {

class GpuTransitionStep : public platform::DisplayObject, public platform::render::gl::GlDrawable {
 public:
  using Work = std::function<void(platform::render::gl::GlRenderer&)>;
  explicit GpuTransitionStep(Work work) : work_(std::move(work)) {}
  ~GpuTransitionStep() override;
  platform::DisplayKind displayKind() const override { return platform::DisplayKind::Custom; }
  void drawGL(platform::render::gl::GlRenderer& renderer, const platform::render::DrawItem& item) override;

  // The renderer transitions draw on, or null where there is none (headless runs).
  static platform::render::gl::GlRenderer* renderer();
  // A render target of the given size filled with opaque white, as a new image is.
  static std::shared_ptr<platform::render::gl::GlRenderTarget> whiteTarget(platform::render::gl::GlRenderer& r,
                                                                          int width, int height);
  // Draws the background-colour layer, then the scene container, each as if it stood at the
  // origin, over the target's contents (the GPU form of photographing the scene).
  static void photographScene(platform::render::gl::GlRenderer& r, platform::render::gl::GlRenderTarget& target);
  // One block frame of the pixelize transition from `scene` into `out` (both the screen's
  // size): the grid starts at (gridX, gridY), blocks of `size` sampled at `halfSize` from their
  // corner; every pixel of `out` is written, alpha included.
  void pixelize(platform::render::gl::GlRenderer& r, platform::render::gl::GlRenderTarget& scene,
                platform::render::gl::GlRenderTarget& out, double gridX, double gridY, int size, int halfSize);

 private:
  Work work_;
  platform::render::gl::GlRenderer* built_ = nullptr;
  GLuint program_ = 0, buffer_ = 0;
  GLint vertex_ = -1, scene_ = -1, sizeU_ = -1, grid_ = -1;
};

// A photograph of the scene retaken every frame (the wipes' windows): on the CPU into an image,
// or, where the GL renderer draws, into a texture by a step on the transition layer when the
// renderer reaches it, with `image` standing for the texture.
class ScenePhotograph {
 public:
  // Makes the image of the given size (filled with opaque white); on the GPU also places the
  // step on the transition layer, so whatever is added after it sees the fresh photograph.
  void begin(int width, int height);
  // Photographs the scene over the image now (on the GPU the step does it later in the frame).
  void retake();
  // Takes the step off the transition layer.
  void end();

  std::shared_ptr<platform::BitmapData> image;

 private:
  std::shared_ptr<platform::render::gl::GlRenderTarget> target_;
  std::shared_ptr<GpuTransitionStep> step_;
};

}  // namespace virelon::graphics
