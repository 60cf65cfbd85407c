// The text picture drawn by the GL renderer matches the software renderer's golden picture
// within the tolerance the renderer tests use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TextScene.h"
#include "platform/display/Png.h"
#include "platform/render/ImageRenderer.h"
#include "platform/render/PixelMath.h"
#include "platform/render/gl/GlRenderer.h"
#include "sdl/GlTestApp.h"

namespace {


TEST(TextGl, LabelsAndCachedTextMatchTheSoftwarePicture) {
  VIRELON_REQUIRE_GL(app);
  platform::render::gl::GlRenderer& gl = *app->glRenderer();
  // The scene would also match if the software renderer had drawn it, so a rising draw count is
  // needed to show that GL did the work.
  const uint64_t callsBefore = gl.stats().drawCalls;
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::Always);
  auto picture = graphicstest::textScene();
  // Set before any assertion can leave the test early, so that Always does not stay in force for
  // later tests.
  platform::render::setImageRenderer(&gl, platform::render::ImageRendererUse::WhenNeeded);
  EXPECT_GT(gl.stats().drawCalls, callsBefore) << "drawn on the GPU";
  auto golden = platform::loadPngFile(std::string(VIRELON_PLATFORM_TEST_DATA) + "/text_labels.png");
  ASSERT_TRUE(golden);
  ASSERT_EQ(picture->width(), golden->width());
  ASSERT_EQ(picture->height(), golden->height());
  int over = 0, worst = 0;
  for (int y = 0; y < golden->height(); ++y)
    for (int x = 0; x < golden->width(); ++x) {
      // Premultiplied colours are compared because colour under low alpha hardly shows: two fully
      // transparent pixels of different colours both become 0.
      const uint32_t e = platform::px::premultiply(golden->getPixel32(x, y));
      const uint32_t a = platform::px::premultiply(picture->getPixel32(x, y));
      int d = 0;
      // The largest gap among the four 8-bit channels decides: 0x80 against 0x7E in one channel
      // and equality elsewhere gives 2.
      for (int s = 0; s < 32; s += 8) d = std::max(d, std::abs(int((e >> s) & 0xFF) - int((a >> s) & 0xFF)));
      worst = std::max(worst, d);
      if (d > platform::testing::kGlTolerance) ++over;
    }
  if (over > 0) platform::savePngFile(*picture, "text_labels.gl.png");
  EXPECT_EQ(over, 0) << "worst channel difference " << worst << "; wrote text_labels.gl.png";
}

}  // namespace
