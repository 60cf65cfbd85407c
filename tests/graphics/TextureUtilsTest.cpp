// The texture utilities: the limit learnt once from the renderer, uploads that drop the CPU
// pixels only once a texture holds them, GPU-only empty images and their clearing.
#include <gtest/gtest.h>

#include "core/Trace.h"
#include "platform/display/BitmapData.h"
#include "virelon/graphics/GLUtil.h"

namespace {

using platform::BitmapData;
using virelon::graphics::GLUtil;

class TextureUtils : public ::testing::Test {
 protected:
  void TearDown() override { GLUtil::resetForTests(); }
};

TEST_F(TextureUtils, TheLimitIsHalfTheRenderersCappedAndLearntOnce) {
  struct Row {
    std::optional<int32_t> reported;
    int32_t expected;
    const char* trace;
  };
  const Row rows[] = {{16384, 4096, "16384"}, {4096, 2048, "4096"}, {3, 1, "3"}, {std::nullopt, 0, "null"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.trace);
    GLUtil::resetForTests();
    int queries = 0;
    GLUtil::queryMaxTextureSize = [&] {
      ++queries;
      return row.reported;
    };
    core::TraceCapture traces;
    GLUtil::initialize();
    GLUtil::initialize();
    EXPECT_EQ(GLUtil::textureMaxSize, row.expected);
    EXPECT_EQ(queries, 1);
    ASSERT_EQ(traces.lines().size(), 1u);
    EXPECT_TRUE(traces.lines()[0].ends_with(std::string(": GL value of MAX_TEXTURE_SIZE: ") + row.trace));
  }
}

TEST_F(TextureUtils, UploadsDropPixelsOnlyWithDisposeAndATexture) {
  auto image = BitmapData::create(4, 4, true, 0xFF112233);
  GLUtil::uploadTexture(*image, true);  // no renderer: the pixels are the only copy
  EXPECT_TRUE(image->readable());

  bool textureMade = false;
  GLUtil::upload = [&textureMade](BitmapData& b, bool dispose) {
    if (textureMade && dispose) b.dropPixels();
    return textureMade;
  };
  GLUtil::uploadTexture(*image, true);  // the renderer could not make one
  EXPECT_TRUE(image->readable());
  textureMade = true;
  GLUtil::uploadTexture(*image, false);
  EXPECT_TRUE(image->readable());
  GLUtil::uploadTexture(*image, true);
  EXPECT_FALSE(image->readable());
  EXPECT_EQ(image->width(), 4);  // still drawable from its texture
}

TEST_F(TextureUtils, NewTexturesAreGpuOnlyAndClearingEmptiesThem) {
  std::vector<std::pair<int, bool>> uploads;  // (width, dispose)
  GLUtil::upload = [&uploads](BitmapData& b, bool dispose) {
    uploads.emplace_back(b.width(), dispose);
    EXPECT_EQ(b.getPixel32(0, 0), 0u) << "a new texture starts transparent";
    if (dispose) b.dropPixels();
    return true;
  };
  std::vector<const BitmapData*> cleared;
  GLUtil::clear = [&cleared](const BitmapData& b) { cleared.push_back(&b); };
  auto made = GLUtil::createNewTexture(256);
  EXPECT_EQ(made->width(), 256);
  EXPECT_EQ(made->height(), 256);
  EXPECT_FALSE(made->readable());
  EXPECT_EQ(uploads, (std::vector<std::pair<int, bool>>{{256, true}}));
  GLUtil::clearTexture(*made);
  EXPECT_FALSE(made->readable()) << "stays GPU-only";
  EXPECT_EQ(cleared, std::vector<const BitmapData*>{made.get()});

  // A readable image is cleared in place; its texture follows at the next draw.
  auto image = BitmapData::create(2, 2, true, 0xFFFF0000);
  const uint64_t version = image->version();
  GLUtil::clearTexture(*image);
  EXPECT_TRUE(image->readable());
  EXPECT_EQ(image->getPixel32(1, 1), 0u);
  EXPECT_NE(image->version(), version);
  EXPECT_EQ(cleared.size(), 1u) << "its texture follows its pixels";

  // Without a renderer a new texture is an empty GPU-only image all the same.
  GLUtil::upload = nullptr;
  EXPECT_FALSE(GLUtil::createNewTexture(8)->readable());
}

}  // namespace
