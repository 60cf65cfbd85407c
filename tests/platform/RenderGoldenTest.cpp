// Small golden pictures, one per drawing feature. Regenerate with VIRELON_UPDATE_GOLDEN=1 after
// an intended change, and look at every changed picture before keeping it.
#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "GoldenScenes.h"

namespace platform {
namespace {

using testing::matchesGolden;
using testing::testPattern;
namespace scenes = testing::scenes;

TEST(RenderGolden, BitmapTransforms) {
  EXPECT_TRUE(matchesGolden(*scenes::bitmapTransforms(), "bitmap_transforms"));
}

TEST(RenderGolden, AlphaMultipliesDownTheTree) {
  EXPECT_TRUE(matchesGolden(*scenes::alphaTree(), "alpha_tree"));
}

TEST(RenderGolden, BlendModes) {
  EXPECT_TRUE(matchesGolden(*scenes::blendModes(), "blend_modes"));
}

TEST(RenderGolden, ContainerBlendModeDrawsTheGroup) {
  EXPECT_TRUE(matchesGolden(*scenes::containerBlend(), "container_blend"));
}

TEST(RenderGolden, Fills) {
  EXPECT_TRUE(matchesGolden(*scenes::fills(), "fills"));
}

TEST(RenderGolden, Strokes) {
  EXPECT_TRUE(matchesGolden(*scenes::strokes(), "strokes"));
}

TEST(RenderGolden, StrokesScaleWithTheirObject) {
  EXPECT_TRUE(matchesGolden(*scenes::strokeScaled(), "stroke_scaled"));
}

TEST(RenderGolden, Tilemap) {
  EXPECT_TRUE(matchesGolden(*scenes::tilemap(), "tilemap"));
}

TEST(RenderGolden, ColorMatrixFilters) {
  EXPECT_TRUE(matchesGolden(*scenes::colorMatrix(), "color_matrix"));
}

TEST(RenderGolden, DrawImageWithMatrixColorTransformAndClip) {
  EXPECT_TRUE(matchesGolden(*scenes::drawImage(), "draw_image"));
}

TEST(RenderGolden, EraseThroughAMaskSprite) {
  // The mask operation of the drawing API: image drawn as a layer, mask erasing from it.
  auto out = scenes::eraseMask();
  auto img = testPattern(16, 16);
  EXPECT_EQ(out->getPixel32(5, 5), 0u) << "under an opaque mask pixel: erased";
  EXPECT_EQ(out->getPixel32(1, 1), img->getPixel32(1, 1)) << "outside the mask: unchanged, exactly";
  EXPECT_EQ(out->getPixel32(10, 5) >> 24, 0x7Fu) << "half-transparent mask: half erased";
  EXPECT_TRUE(matchesGolden(*out, "erase_mask"));
}

}  // namespace
}  // namespace platform
