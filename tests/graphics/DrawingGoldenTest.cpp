// Golden pictures of the drawing context's shapes and of attached images, drawn by the software
// renderer in a running game (see DrawingScene.cpp for what each holds). Regenerate with
// VIRELON_UPDATE_GOLDEN=1 and look at the pictures before keeping them.
#include <gtest/gtest.h>

#include "DrawingScene.h"
#include "platform/GoldenImage.h"
#include "virelon/graphics/StringCache.h"
#include "virelon/graphics/G.h"
#include "virelon/models/Font.h"
#include "virelon/graphics/fonts/Label.h"
#include "virelon/models/actor/Actor.h"

namespace {

using graphicstest::DrawingWorld;
using virelon::graphics::G;
using virelon::graphics::StringCache;

TEST_F(DrawingWorld, ShapesUnderAMovedAndZoomedCamera) {
  EXPECT_TRUE(platform::testing::matchesGolden(*shapesPicture(), "drawing_shapes"));
}

TEST_F(DrawingWorld, ImagesAttachedToAMovingTurningActor) {
  EXPECT_TRUE(platform::testing::matchesGolden(*attachedImagesPicture(), "drawing_attached_images"));
}

// The engine ages the text cache once per frame after the drawing listeners: a text drawn in one
// frame only is gone four frames later, one drawn every frame stays.
TEST_F(DrawingWorld, TheEngineAgesTheTextCacheEachFrame) {
  for (int i = 0; i < StringCache::kLifetime; ++i) StringCache::visitStringCache();
  auto font = std::make_shared<virelon::models::Font>(9, -1, "Glyphs", false);
  font->font = virelon::graphics::BitmapFont::fetch("default");
  if (!font->font) {
    virelon::graphics::Label probe;  // makes the default glyph font
    font->font = virelon::graphics::BitmapFont::fetch("default");
  }
  font->fontScale = 1;
  int frameNumber = 0;
  engine().whenDrawingListeners->push_back(core::Value::function([&](std::span<const core::Value> args) {
    G& g = *args[0].objectAs<G>();
    g.setFont(font);
    g.drawString("steady", 2, 2);
    if (frameNumber == 0) g.drawString("once", 2, 12);
    ++frameNumber;
    return core::Value();
  }));
  auto has = [&](const char* text) {
    return StringCache::entries().count(StringCache::getCacheKey(text, *font, 1)) == 1;
  };
  frame(11);
  EXPECT_TRUE(has("once"));
  for (int i = 0; i < 3; ++i) frame(11);
  EXPECT_TRUE(has("once")) << "four frames after it was drawn it is still there";
  frame(11);
  EXPECT_FALSE(has("once"));
  EXPECT_TRUE(has("steady"));
  EXPECT_EQ(frameNumber, 5);
}

}  // namespace
