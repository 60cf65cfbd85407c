// Text drawing through the cache of rendered texts: keys, ageing over frames, what is painted
// where, and the texts that draw nothing.
#include <gtest/gtest.h>

#include "TestFonts.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/StringCache.h"
#include "virelon/models/Font.h"
#include "virelon/models/GameModel.h"

namespace {

using platform::GraphicsCommand;
using virelon::Engine;
using virelon::graphics::StringCache;
using virelon::models::Font;

class TextCache : public ::testing::Test {
 protected:
  void SetUp() override {
    virelon::models::GameModel::install(std::make_unique<virelon::models::GameModel>(false));
    savedScale = Engine::SCALE;
    font = std::make_unique<Font>(3, -1, "Test", false);  // no such atlas: nothing loads
    font->font = graphicstest::angelFont();
    font->fontScale = 1;
    flush();
  }
  void TearDown() override {
    flush();
    Engine::SCALE = savedScale;
    Engine::cameraX = Engine::cameraY = 0;
  }
  static void flush() {
    for (int i = 0; i < StringCache::kLifetime; ++i) StringCache::visitStringCache();
  }
  std::shared_ptr<platform::BitmapData> cached(const std::string& text, double alpha = 1) {
    auto it = StringCache::entries().find(StringCache::getCacheKey(text, *font, alpha));
    return it == StringCache::entries().end() ? nullptr : it->second.img;
  }
  // The images and rectangles the surface was given, in order.
  static std::vector<std::pair<const platform::BitmapData*, std::vector<double>>> paints(const platform::Graphics& g) {
    std::vector<std::pair<const platform::BitmapData*, std::vector<double>>> out;
    size_t fill = 0;
    const auto& draws = g.draws();
    for (const GraphicsCommand& c : g.commands())
      if (c.op == GraphicsCommand::Op::DrawRect) out.push_back({draws.at(fill++).fill->bitmap.get(), c.args});
    return out;
  }

  double savedScale = 1;
  std::unique_ptr<Font> font;
  platform::Graphics surface;
};

TEST_F(TextCache, Keys) {
  Engine::SCALE = 1.5;
  EXPECT_EQ(StringCache::getCacheKey("Hi", *font, 1), "Hi:3:1:0:1.5");
  Font other(7, -1, "Other", false);
  other.letterSpacing = 2;
  Engine::SCALE = 2;
  EXPECT_EQ(StringCache::getCacheKey("a:b", other, 0.25), "a:b:7:0.25:2:2");
  EXPECT_EQ(StringCache::getCacheKey("", other, 1.0 / 3), ":7:0.333333333333333:2:2");
  EXPECT_EQ(StringCache::getCacheKey("x", other, 1e-20), "x:7:1e-20:2:2");
}

TEST_F(TextCache, SameTextTwiceInOneFrameRendersOnce) {
  StringCache::drawString(surface, "Hi", 10, 20, *font, 1);
  StringCache::drawString(surface, "Hi", 40, 5.5, *font, 1);
  ASSERT_EQ(StringCache::entries().size(), 1u);
  auto image = cached("Hi");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 12);   // H 8 + i 4
  EXPECT_EQ(image->height(), 9);   // font height
  const auto painted = paints(surface);
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[0].first, image.get());
  EXPECT_EQ(painted[1].first, image.get());
  EXPECT_EQ(painted[0].second, (std::vector<double>{10, 20, 12, 9}));
  EXPECT_EQ(painted[1].second, (std::vector<double>{40, 5.5, 12, 9}));
  // The glyphs keep their own colour: the H's top-left pixel at its offset (1, 1).
  EXPECT_EQ(image->getPixel32(1, 1), 0xFFFFFFFFu);
}

// Drawn in frame 0, the entry survives frames 1 to 4 undrawn; drawn again in frame k it is
// reused up to frame 4 and rendered anew from frame 5.
TEST_F(TextCache, Ageing) {
  for (int k = 1; k <= 6; ++k) {
    StringCache::drawString(surface, "Hi", 0, 0, *font, 1);
    auto first = cached("Hi");
    StringCache::visitStringCache();  // end of frame 0
    for (int frame = 1; frame < k; ++frame) StringCache::visitStringCache();
    StringCache::drawString(surface, "Hi", 0, 0, *font, 1);
    const bool reused = cached("Hi") == first;
    EXPECT_EQ(reused, k <= 4) << "drawn again in frame " << k;
    EXPECT_EQ(first->width() == 0, !reused) << "a dropped entry's image is disposed";
    flush();
    EXPECT_TRUE(StringCache::entries().empty());
  }
}

TEST_F(TextCache, AlphaIsPartOfTheKey) {
  StringCache::drawString(surface, "Hi", 0, 0, *font, 1);
  StringCache::visitStringCache();
  StringCache::drawString(surface, "Hi", 0, 0, *font, 0.5);
  EXPECT_EQ(StringCache::entries().size(), 2u);
  auto faded = cached("Hi", 0.5);
  EXPECT_NEAR(double(faded->getPixel32(1, 1) >> 24), 127.5, 1);
  for (int frame = 0; frame < 4; ++frame) {
    StringCache::visitStringCache();
    StringCache::drawString(surface, "Hi", 0, 0, *font, 0.5);
  }
  EXPECT_EQ(cached("Hi", 1), nullptr) << "undrawn for four more frames: gone";
  EXPECT_EQ(cached("Hi", 0.5), faded);
}

TEST_F(TextCache, TextsThatDrawNothing) {
  StringCache::drawString(surface, "", 0, 0, *font, 1);
  StringCache::drawString(surface, "\xC3\xA9", 0, 0, *font, 1);  // no glyph: zero width
  font->fontScale = 0.1;                                        // trunc(9 x 0.1) = 0 high
  StringCache::drawString(surface, "Hi", 0, 0, *font, 1);
  Font unloaded(4, -1, "Unloaded", false);  // no bitmap font at all
  StringCache::drawString(surface, "Hi", 0, 0, unloaded, 1);
  EXPECT_TRUE(surface.empty());
  EXPECT_TRUE(StringCache::entries().empty());
}

TEST_F(TextCache, CameraShiftMovesThePaintNotTheImage) {
  Engine::cameraX = 200;
  const platform::Point screen = StringCache::targetPoint(10, 4, 300, 50, 2, 2, false);
  const platform::Point actor = StringCache::targetPoint(10, 4, 300, 50, 2, 2, true);
  EXPECT_DOUBLE_EQ(screen.x, 320);
  EXPECT_DOUBLE_EQ(screen.y, 58);
  EXPECT_DOUBLE_EQ(actor.x, 120);
  EXPECT_DOUBLE_EQ(actor.y, 58);
  StringCache::drawString(surface, "Him", screen.x, screen.y, *font, 1);
  StringCache::drawString(surface, "Him", actor.x, actor.y, *font, 1);
  const auto painted = paints(surface);
  EXPECT_EQ(painted[0].first, painted[1].first);
  EXPECT_DOUBLE_EQ(painted[0].second[0] - painted[1].second[0], 200);
}

// The key leaves out the font's scale; a rescaled font's text is rendered again at the new size
// instead of keeping its old picture for as long as it is drawn.
TEST_F(TextCache, RescaledFontRendersAgain) {
  StringCache::drawString(surface, "Hi", 0, 0, *font, 1);
  auto small = cached("Hi");
  font->fontScale = 2;
  StringCache::drawString(surface, "Hi", 0, 0, *font, 1);
  auto large = cached("Hi");
  ASSERT_NE(large, small);
  EXPECT_EQ(large->width(), 24);
  EXPECT_EQ(large->height(), 18);
  EXPECT_EQ(small->width(), 12) << "an earlier fill of this frame still shows the old picture";
  EXPECT_EQ(StringCache::entries().size(), 1u);
}

}  // namespace
