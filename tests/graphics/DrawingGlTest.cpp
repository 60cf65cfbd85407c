// The drawing pictures drawn by the GL renderer match the software renderer's golden pictures
// within the tolerance the renderer tests use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "DrawingScene.h"
#include "platform/display/Png.h"
#include "platform/render/ImageRenderer.h"
#include "platform/render/PixelMath.h"
#include "platform/render/gl/GlRenderer.h"
#include "sdl/GlTestApp.h"

namespace {

using graphicstest::DrawingWorld;


// Pixels further from the golden picture than the tolerance (the picture is kept when any are).
int differences(const platform::BitmapData& picture, const std::string& name) {
  auto golden = platform::loadPngFile(std::string(VIRELON_PLATFORM_TEST_DATA) + "/" + name + ".png");
  // A missing golden or one of another size gives -1, which fails the comparison with 0 just as a
  // differing pixel does, but returns before any picture is written.
  if (!golden || golden->width() != picture.width() || golden->height() != picture.height()) return -1;
  int over = 0;
  for (int y = 0; y < golden->height(); ++y)
    for (int x = 0; x < golden->width(); ++x) {
      // Both sides are premultiplied so that colour counts only as far as it shows: two fully
      // transparent pixels are equal whatever their colour bits hold.
      const uint32_t e = platform::px::premultiply(golden->getPixel32(x, y));
      const uint32_t a = platform::px::premultiply(picture.getPixel32(x, y));
      int d = 0;
      // The largest difference among the four 8-bit channels decides, so a pixel counts once
      // however many of its channels are off.
      for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((e >> s) & 0xFF) - int((a >> s) & 0xFF)));
      if (d > platform::testing::kGlTolerance) ++over;
    }
  if (over > 0) platform::savePngFile(picture, name + ".gl.png");
  return over;
}

// Adds nothing to the fixture; the separate type puts these tests in a suite of their own, apart
// from the software ones.
class DrawingGl : public DrawingWorld {};

TEST_F(DrawingGl, ShapesAndAttachedImagesMatchTheSoftwarePictures) {
  VIRELON_REQUIRE_GL(app);
  platform::render::gl::GlRenderer& gl = *app->glRenderer();
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::Always);
  // The count has to rise while the picture is drawn; otherwise a picture made in software would
  // match its own golden and prove nothing about GL.
  const uint64_t callsBefore = gl.stats().drawCalls;
  auto shapes = shapesPicture();
  EXPECT_GT(gl.stats().drawCalls, callsBefore) << "drawn on the GPU";
  EXPECT_EQ(differences(*shapes, "drawing_shapes"), 0) << "wrote drawing_shapes.gl.png";
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::WhenNeeded);
}

TEST_F(DrawingGl, AttachedImagesMatchTheSoftwarePicture) {
  VIRELON_REQUIRE_GL(app);
  platform::render::gl::GlRenderer& gl = *app->glRenderer();
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::Always);
  auto attached = attachedImagesPicture();
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::WhenNeeded);
  EXPECT_EQ(differences(*attached, "drawing_attached_images"), 0) << "wrote drawing_attached_images.gl.png";
}

}  // namespace
