// Image data as scripts work on it: scaled arguments, cutting, clearing, masks, drawing, flipping,
// resizing, pixel access, colour swapping, the text form and the bounds on sizes.
#include <gtest/gtest.h>

#include "core/Trace.h"
#include "virelon/engine/Engine.h"
#include "virelon/graphics/ImageData.h"
#include "virelon/graphics/ImageFunctions.h"

namespace {

using platform::BitmapData;
using virelon::Engine;
using virelon::graphics::ImageData;

// Fixture for tests that change program-wide settings: the engine scale and the static switches of
// ImageData outlive a test, so each test may set them freely and the teardown puts them back. A
// scale of 2 left behind would double the sizes the next test gets from newImage.
class ImageDataTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Engine::SCALE = 1;
    ImageData::resetStatics();
  }
  // Creates the bitmap directly, so w and h are real pixels whatever Engine::SCALE is; fill is
  // ARGB.
  static std::shared_ptr<BitmapData> image(int w, int h, uint32_t fill) { return BitmapData::create(w, h, true, fill); }
};

TEST_F(ImageDataTest, ScaledArguments) {
  Engine::SCALE = 2;
  // Autoscaling is on at the start, so a script size of 10 x 5 becomes 20 x 10 pixels at scale 2.
  auto img = ImageData::newImage(10, 5);
  EXPECT_EQ(img->width(), 20);
  EXPECT_EQ(img->height(), 10);
  EXPECT_EQ(img->getPixel32(0, 0), 0u) << "transparent black";
  // Script pixel (3, 1) is read at (3 x 2, 1 x 2) = (6, 2), and the value comes back without its
  // alpha byte.
  img->setPixel32(6, 2, 0xFF112233);
  EXPECT_EQ(ImageData::imageGetPixel(img, 3, 1), 0x112233);

  // (pixel set, scale, autoscale) -> the image pixels that change
  struct Case {
    double scale;
    bool autoscale;
    int x, y;
    std::vector<std::pair<int, int>> set;
  };
  // The expected blocks fit a range from floor(n x scale) up to, but not including, floor((n + 1)
  // x scale). At 1.5, n = 1 runs from 1 to 3 and sets pixels 1 and 2, while n = 0 runs from 0 to 1
  // and sets pixel 0 alone. With autoscale off the arguments are image pixels.
  const Case cases[] = {
      {2, true, 3, 1, {{6, 2}, {6, 3}, {7, 2}, {7, 3}}},
      {1.5, true, 1, 1, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
      {1.5, true, 0, 0, {{0, 0}}},
      {2, false, 3, 1, {{3, 1}}},
      {2, true, 100, 100, {}},  // outside: nothing
  };
  for (const Case& c : cases) {
    Engine::SCALE = c.scale;
    ImageData::imageApiAutoscale = c.autoscale;
    // The half-transparent fill shows that setting a pixel replaces the colour and leaves the
    // alpha byte at 0x80.
    auto target = image(12, 12, 0x80000000);
    ImageData::imageSetPixel(target, c.x, c.y, 0xABCDEF);
    int changed = 0;
    for (int j = 0; j < 12; ++j)
      for (int i = 0; i < 12; ++i)
        if (target->getPixel32(i, j) != 0x80000000u) {
          ++changed;
          EXPECT_EQ(target->getPixel32(i, j), 0x80ABCDEFu) << "alpha kept";
          EXPECT_NE(std::find(c.set.begin(), c.set.end(), std::pair{i, j}), c.set.end())
              << "scale " << c.scale << " set (" << i << ", " << j << ")";
        }
    // Every changed pixel was found in the expected set, so equal counts also prove that none of
    // the set is missing.
    EXPECT_EQ(changed, int(c.set.size())) << "scale " << c.scale << " at " << c.x << ", " << c.y;
  }
  ImageData::imageApiAutoscale = false;
  Engine::SCALE = 2;
  EXPECT_EQ(ImageData::newImage(10, 5)->width(), 10);
}

TEST_F(ImageDataTest, SubImages) {
  auto img = image(4, 3, 0xFF000000);
  img->setPixel32(2, 1, 0xFF00FF00);
  // Columns 2 to 4 are asked of an image whose last column is 3, so the third column of the part
  // has no source pixel.
  auto part = ImageData::getSubImage(img, 2, 1, 3, 2);  // reaches past the right edge
  ASSERT_EQ(part->width(), 3);
  EXPECT_EQ(part->getPixel32(0, 0), 0xFF00FF00u);
  EXPECT_EQ(part->getPixel32(1, 1), 0xFF000000u);
  EXPECT_EQ(part->getPixel32(2, 0), 0xFFFFFFFFu) << "past the edge stays opaque white";
  // No width, a start on the right edge, a negative start and a start on the bottom edge: each
  // gives a 1 x 1 opaque white image, not null, so a caller can go on using the result.
  for (auto [x, y, w, h] : {std::tuple{0, 0, 0, 1}, {4, 0, 1, 1}, {-1, 0, 2, 2}, {0, 3, 1, 1}}) {
    auto white = ImageData::getSubImage(img, x, y, w, h);
    EXPECT_EQ(white->width(), 1);
    EXPECT_EQ(white->height(), 1);
    EXPECT_EQ(white->getPixel32(0, 0), 0xFFFFFFFFu);
  }
  EXPECT_EQ(ImageData::getSubImage(nullptr, 0, 0, 1, 1)->width(), 1);
}

TEST_F(ImageDataTest, ClearFillSwapAndMasks) {
  auto img = image(4, 4, 0xFF102030);
  ImageData::clearImagePartially(img, 1, 1, 2, 2);
  EXPECT_EQ(img->getPixel32(1, 1), 0u);
  EXPECT_EQ(img->getPixel32(0, 0), 0xFF102030u);
  ImageData::fillImage(img, 0x445566);
  EXPECT_EQ(img->getPixel32(1, 1), 0xFF445566u) << "made opaque";
  img->setPixel32(0, 0, 0x80445566);
  ImageData::imageSwapColor(img, 0x445566, 0x00FF00);
  EXPECT_EQ(img->getPixel32(1, 1), 0xFF00FF00u);
  EXPECT_EQ(img->getPixel32(0, 0), 0x80445566u) << "a matching colour below full alpha is left";
  ImageData::clearImage(img);
  EXPECT_EQ(img->getPixel32(3, 3), 0u);

  // Erasing under a mask: opaque mask pixels clear, half-transparent ones halve the alpha.
  auto base = image(4, 1, 0xFFFF0000);
  auto mask = image(2, 1, 0xFF000000);
  mask->setPixel32(1, 0, 0x80000000);
  // The two mask pixels lie over base pixels 1 and 2; pixels 0 and 3 are outside the mask and must
  // stay. Mask alpha 0x80 leaves 255 - 128 = 127, give or take rounding.
  ImageData::clearImageUsingMask(base, mask, 1, 0);
  EXPECT_EQ(base->getPixel32(0, 0), 0xFFFF0000u);
  EXPECT_EQ(base->getPixel32(1, 0) >> 24, 0u);
  EXPECT_NEAR(double(base->getPixel32(2, 0) >> 24), 127, 2);
  EXPECT_EQ(base->getPixel32(3, 0), 0xFFFF0000u);

  // Keeping the mask's alpha over its area, colours untouched.
  auto kept = image(3, 1, 0xFF00FF00);
  auto alphaMask = image(1, 1, 0x40FFFFFF);
  ImageData::retainImageUsingMask(kept, alphaMask, 1, 0);
  EXPECT_EQ(kept->getPixel32(1, 0), 0x4000FF00u);
  EXPECT_EQ(kept->getPixel32(0, 0), 0xFF00FF00u);
}

TEST_F(ImageDataTest, DrawingFlippingAndResizing) {
  auto dest = image(3, 1, 0xFF0000FF);
  auto source = image(1, 1, 0x80FF0000);
  // Red with alpha 128 over opaque blue gives red near 128 and blue near 255 - 128 = 127, and the
  // result stays opaque.
  ImageData::drawImageOnImage(source, dest, 1, 0, 10);  // normal: merged over
  const uint32_t merged = dest->getPixel32(1, 0);
  EXPECT_EQ(merged >> 24, 0xFFu);
  EXPECT_NEAR(double((merged >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(double(merged & 0xFF), 127, 2);
  ImageData::drawImageOnImage(source, dest, 2, 0, std::nullopt);  // drawn normally
  EXPECT_EQ(dest->getPixel32(2, 0), merged);
  // Adding works per channel: blue 0x0000FF plus green 0x00FF00 is 0x00FFFF, and the alpha stops
  // at 0xFF.
  ImageData::drawImageOnImage(image(1, 1, 0xFF00FF00), dest, 0, 0, 0);  // add
  EXPECT_EQ(dest->getPixel32(0, 0), 0xFF00FFFFu);

  auto strip = image(3, 2, 0xFF000000);
  // One red corner is followed through both flips: from (0, 0) to (2, 0), then to (2, 1). The
  // flips change the image in place.
  strip->setPixel32(0, 0, 0xFFFF0000);
  ImageData::flipImageHorizontal(strip);
  EXPECT_EQ(strip->getPixel32(2, 0), 0xFFFF0000u);
  EXPECT_EQ(strip->getPixel32(0, 0), 0xFF000000u);
  ImageData::flipImageVertical(strip);
  EXPECT_EQ(strip->getPixel32(2, 1), 0xFFFF0000u);

  // 3 x 2 pixels become 3 x 2 = 6 wide and 2 x 1.5 = 3 high; the red corner at the bottom right
  // must still be there, now at (5, 2).
  auto bigger = ImageData::resizeImage(strip, 2, 1.5, false);
  EXPECT_EQ(bigger->width(), 6);
  EXPECT_EQ(bigger->height(), 3);
  EXPECT_EQ(bigger->getPixel32(5, 2), 0xFFFF0000u);
  EXPECT_EQ(strip->width(), 3) << "the argument is unchanged";
}

TEST_F(ImageDataTest, TextForm) {
  auto img = image(2, 1, 0);
  img->setPixel32(0, 0, 0xFF0000FF);
  img->setPixel32(1, 0, 0x80808080);
  const std::string text = ImageData::imageToText(img);
  // Width, height and the pixel bytes in base64, parted by semicolons. Two pixels are 8 bytes,
  // which base64 writes as 12 characters with one padding sign.
  EXPECT_EQ(text, "2;1;/wAA/4CAgIA=");
  auto back = ImageData::imageFromText(text);
  ASSERT_EQ(back->width(), 2);
  EXPECT_EQ(back->getPixel32(0, 0), 0xFF0000FFu);
  EXPECT_EQ(back->getPixel32(1, 0), 0x80808080u);
  // 0xFF0000FF has the same bytes read from either end; opaque red has not, so this text pins the
  // byte order.
  EXPECT_EQ(ImageData::imageToText(image(1, 1, 0xFFFF0000)), "1;1;//8AAA==");

  // (text, width, height, first pixel)
  struct Case {
    const char* text;
    int w, h;
    uint32_t first;
  };
  // Reading is lenient: missing, short or malformed pixel data leaves transparent pixels, fields
  // after the third are ignored, and "2x" counts as 2. Sizes that do not start with a number give
  // an empty image, whose pixels read as 0.
  for (const Case& c : {Case{"3;2", 3, 2, 0}, Case{"3;2;", 3, 2, 0}, Case{"1;1;/wAA/4CAgIA=;extra", 1, 1, 0xFF0000FF},
                        Case{"2x;1;/wAA/w==", 2, 1, 0xFF0000FF}, Case{"1;1;/w", 1, 1, 0}, Case{"", 0, 0, 0},
                        Case{"a;b;c", 0, 0, 0}, Case{"1;1;/w!!AAAA", 1, 1, 0}}) {
    auto decoded = ImageData::imageFromText(c.text);
    EXPECT_EQ(decoded->width(), c.w) << c.text;
    EXPECT_EQ(decoded->height(), c.h) << c.text;
    EXPECT_EQ(decoded->getPixel32(0, 0), c.first) << c.text;
  }
}

// Sizes from scripts and from text are bounded: an empty image and one trace, no huge allocation.
TEST_F(ImageDataTest, HostileSizesAreRefused) {
  std::vector<std::string> traces;
  core::setTraceSink([&](std::string_view, int, std::string_view message) { traces.emplace_back(message); });
  // 8193 x 1 is refused although it has far fewer pixels than the 4096 x 4096 accepted below, so a
  // side is bounded and not just the area.
  for (const char* text : {"100000;100000;AAAA", "99999999999999999999;1;", "-5;4;", "8193;1;"}) {
    auto img = ImageData::imageFromText(text);
    EXPECT_EQ(img->width(), 0) << text;
  }
  EXPECT_EQ(ImageData::newImage(5000, 5000)->width(), 0);
  EXPECT_EQ(ImageData::resizeImage(image(2, 2, 0), 1e9, 1)->width(), 0);
  // NaN compares false with every number, so a plain "larger than the bound" check would let it
  // through.
  EXPECT_EQ(ImageData::resizeImage(image(2, 2, 0), std::nan(""), 1)->width(), 0);
  // The sink writes to the local vector, so it is taken out before the vector goes away.
  core::setTraceSink(nullptr);
  // Four texts, one new image and two resizes: one trace for each refusal.
  EXPECT_EQ(traces.size(), 7u);
  EXPECT_EQ(ImageData::newImage(4096, 4096)->width(), 4096) << "within the bound";
}

TEST_F(ImageDataTest, FilterMakers) {
  using virelon::graphics::ImageFunctions;
  // Four rows of five, for red, green, blue and alpha: the factors of the four input channels,
  // then an offset. The ones at 0, 6, 12 and 18 keep each channel as it is.
  const platform::ColorMatrixFilter::Values identity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  auto near = [](const platform::ColorMatrixFilter::Values& a, const platform::ColorMatrixFilter::Values& b) {
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i] - b[i]) > 1e-9) return false;
    return true;
  };
  EXPECT_TRUE(near(ImageFunctions::createSaturationFilter(100)->matrix(), identity));
  EXPECT_TRUE(near(ImageFunctions::createHueFilter(0)->matrix(), identity));
  // Full brightness adds 255 to the three colour offsets; the alpha offset at index 19 stays 0, so
  // transparency is not changed.
  auto bright = ImageFunctions::createBrightnessFilter(100)->matrix();
  EXPECT_DOUBLE_EQ(bright[4], 255);
  EXPECT_DOUBLE_EQ(bright[9], 255);
  EXPECT_DOUBLE_EQ(bright[14], 255);
  EXPECT_DOUBLE_EQ(bright[19], 0);
  EXPECT_DOUBLE_EQ(ImageFunctions::createNegativeFilter()->matrix()[0], -1);
  EXPECT_DOUBLE_EQ(ImageFunctions::createSepiaFilter()->matrix()[4], 30);
  EXPECT_DOUBLE_EQ(ImageFunctions::createGrayscaleFilter()->matrix()[1], 0.5);
  auto grey = image(1, 1, 0xFF204060);
  ImageData::filterImage(grey, ImageFunctions::createGrayscaleFilter().get());
  // 0.5 x (32 + 64 + 96) = 96, which is 0x60.
  EXPECT_EQ(grey->getPixel32(0, 0), 0xFF606060u) << "half of 0x20 + 0x40 + 0x60 each";
}

}  // namespace
