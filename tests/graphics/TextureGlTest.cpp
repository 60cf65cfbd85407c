// The texture utilities on the window's GL renderer: the real limit, and uploads that leave an
// image drawable from its texture alone.
#include <gtest/gtest.h>

#include "core/Trace.h"
#include "platform/display/BitmapData.h"
#include "platform/render/gl/GlRenderer.h"
#include "sdl/GlTestApp.h"
#include "virelon/graphics/GLUtil.h"

namespace {

using virelon::graphics::GLUtil;

TEST(TextureGl, TheRenderersLimitAndUploadsReachTheUtilities) {
  VIRELON_REQUIRE_GL(app);
  platform::render::gl::GlRenderer& gl = *app->glRenderer();
  // The limit is learnt only once, so state left by an earlier test would suppress the query and
  // the trace expected below.
  GLUtil::resetForTests();
  GLUtil::useRenderer(&gl);
  core::TraceCapture traces;
  GLUtil::initialize();
  ASSERT_GT(gl.maxTextureSize(), 0);
  ASSERT_EQ(traces.lines().size(), 1u);
  EXPECT_TRUE(traces.lines()[0].ends_with(": GL value of MAX_TEXTURE_SIZE: " + std::to_string(gl.maxTextureSize())));
  // Half the reported limit, then the cap: 16384 gives 8192 and ends at 4096, while 4096 gives
  // 2048.
  EXPECT_EQ(GLUtil::textureMaxSize, std::min(gl.maxTextureSize() / 2, GLUtil::MAX_TEXTURE_CAP));

  auto image = platform::BitmapData::create(8, 8, true, 0xFF00FF00);
  const uint64_t uploadsBefore = gl.textureUploads();
  GLUtil::uploadTexture(*image, false);
  EXPECT_TRUE(image->readable());
  EXPECT_GT(gl.textureUploads(), uploadsBefore);
  GLUtil::uploadTexture(*image, true);
  EXPECT_FALSE(image->readable());
  // The CPU pixels are gone by now, so success here means that the renderer still holds the
  // texture.
  EXPECT_TRUE(gl.uploadTexture(*image)) << "drawn from its texture";

  auto made = GLUtil::createNewTexture(64);
  EXPECT_FALSE(made->readable());
  EXPECT_TRUE(gl.uploadTexture(*made));
  // There are no CPU pixels to clear, so the texture itself is emptied and the image must stay
  // unreadable and drawable.
  GLUtil::clearTexture(*made);
  EXPECT_FALSE(made->readable());
  EXPECT_TRUE(gl.uploadTexture(*made));
  GLUtil::resetForTests();
}

}  // namespace
