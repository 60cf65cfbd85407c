/*
 * Checks the in-memory pixel image, with the graphics fills, filters and PNG coding that work on
 * it, by exact 32-bit ARGB values. Most tests build a tiny image, apply one operation and compare
 * single pixels with results worked out by hand. Pixels are read and written with straight alpha;
 * the premultiplied form is a second buffer derived from them, made on demand and made again after
 * a change. A global counter of held pixel bytes is shared by all images, so tests that use it
 * take a starting value and compare differences.
 */
#include <gtest/gtest.h>

#include "platform/display/BitmapData.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/Png.h"
#include "platform/display/Tilemap.h"

namespace platform {
namespace {

// A w x h image whose pixel (x, y) is 0xFF000000 | (x << 16) | (y << 8) | 0x55.
std::shared_ptr<BitmapData> coords(int w, int h) {
  // Each coordinate gets one byte, so both sides must stay at 256 or below for a pixel to tell
  // where it came from. The helper makes it possible to check which source pixel a copy picked.
  auto img = BitmapData::create(w, h, true, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->setPixel32(x, y, 0xFF000055u | uint32_t(x) << 16 | uint32_t(y) << 8);
  return img;
}

// A cleared graphics lets go of its fill images at once, even after it was drawn.
TEST(GraphicsFills, ClearReleasesFillImages) {
  Graphics g;
  // The weak pointer does not keep the image alive. Once the local shared pointer is gone at the
  // end of the block, the graphics is the owner that remains.
  std::weak_ptr<BitmapData> image;
  {
    auto bitmap = BitmapData::create(2, 2);
    image = bitmap;
    g.beginBitmapFill(bitmap);
    g.drawRect(0, 0, 2, 2);
  }
  // Asking for the draws before clearing makes sure the list has been built, so clear has to let
  // go of that list's hold on the image too.
  ASSERT_EQ(g.draws().size(), 1u);
  EXPECT_FALSE(image.expired());
  g.clear();
  EXPECT_TRUE(image.expired());
  EXPECT_TRUE(g.draws().empty());
}

// The framework defaults the engine's text leans on, pinned in one place.
TEST(BitmapDataDefaults, FrameworkDefaults) {
  BitmapData img(2, 2);
  EXPECT_TRUE(img.transparent());
  EXPECT_EQ(img.getPixel32(1, 1), 0xFFFFFFFFu) << "new image fill: opaque white";

  // Starting from alpha 0 makes the difference visible: a setPixel that forced full alpha would
  // give 0xFF123456.
  BitmapData clear(1, 1, true, 0x00000000);
  clear.setPixel(0, 0, 0x123456);
  EXPECT_EQ(clear.getPixel32(0, 0), 0x00123456u) << "setPixel keeps the alpha";

  Graphics g;
  g.beginBitmapFill(BitmapData::create(1, 1));
  g.drawRect(0, 0, 1, 1);
  ASSERT_EQ(g.draws().size(), 1u);
  EXPECT_TRUE(g.draws()[0].fill->repeat) << "bitmap fill repeats";
  EXPECT_FALSE(g.draws()[0].fill->smooth) << "bitmap fill is not smoothed";

  EXPECT_TRUE(Tilemap::kDefaultSmoothing) << "tile maps smooth unless told otherwise";
  // draw() smoothing defaults to off: see the signature; a half-pixel shift with the default
  // must sample, not blend.
  auto src = BitmapData::create(2, 1, true, 0xFF000000);
  src->setPixel32(1, 0, 0xFFFFFFFF);
  BitmapData dst(4, 1, true, 0);
  // The matrix doubles x, so the centre of target pixel 1 falls at source 1.5 / 2 = 0.75, inside
  // the black pixel, and that of pixel 2 at 1.25, inside the white one. Blending would give greys
  // in both places.
  Matrix m(2, 0, 0, 1, 0, 0);
  dst.draw(*src, &m);
  EXPECT_EQ(dst.getPixel32(1, 0), 0xFF000000u);
  EXPECT_EQ(dst.getPixel32(2, 0), 0xFFFFFFFFu);
}

TEST(BitmapData, SizesOutsideTheLimitsGiveAnEmptyImage) {
  // The last size has two positive sides but 2^28 pixels, which at four bytes each is 1 GiB, so it
  // is refused for being too large rather than for being empty.
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 3}, {1 << 14, 1 << 14}}) {
    BitmapData img(w, h);
    EXPECT_EQ(img.width(), 0) << w << "x" << h;
    EXPECT_EQ(img.getPixel32(0, 0), 0u);
    img.fillRect({0, 0, 10, 10}, 0xFF00FF00);  // harmless
  }
}

TEST(BitmapData, PixelAccessOutsideIsIgnored) {
  BitmapData img(3, 2, true, 0x11223344);
  // In row order (3, 0) would be index 3, which is pixel (0, 1). A check of the index alone would
  // let it through, so x and y must be checked separately; the loop at the end would show such a
  // stray write.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {1000000, 1000000}}) {
    EXPECT_EQ(img.getPixel32(x, y), 0u);
    EXPECT_EQ(img.getPixel(x, y), 0u);
    img.setPixel32(x, y, 0xFFFFFFFF);
    img.setPixel(x, y, 0xFFFFFF);
  }
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(img.getPixel32(x, y), 0x11223344u);
  EXPECT_EQ(img.getPixel(0, 0), 0x223344u);
}

// An image made without transparency ignores the alpha it is given, in the constructor, in
// setPixel32 and in fillRect, and stores 0xFF instead.
TEST(BitmapData, OpaqueImagesKeepFullAlpha) {
  BitmapData img(2, 1, false, 0x00112233);
  EXPECT_EQ(img.getPixel32(0, 0), 0xFF112233u);
  img.setPixel32(0, 0, 0x00ABCDEF);
  EXPECT_EQ(img.getPixel32(0, 0), 0xFFABCDEFu);
  img.fillRect({0, 0, 2, 1}, 0x10000000);
  EXPECT_EQ(img.getPixel32(1, 0), 0xFF000000u);
}

TEST(BitmapData, FillRectClipsAtEveryEdge) {
  // The image is 4 x 4. The first rectangle covers -2 up to 1 on both axes, so just pixel (0, 0)
  // is left of it; the second begins at 3 and is cut at 4, leaving pixel (3, 3).
  struct Case {
    Rectangle r;
    int expectedFilled;
  } cases[] = {
      {{-2, -2, 3, 3}, 1},    // top-left corner only
      {{3, 3, 10, 10}, 1},    // bottom-right corner only
      {{-5, 1, 20, 1}, 4},    // a full row
      {{1.9, 0, 1.9, 1}, 1},  // fractions truncate: x 1, width 1
      {{0, 0, -3, 4}, 0},     // negative size
      {{4, 0, 1, 4}, 0},      // just outside
      {{-100, -100, 1000, 1000}, 16},
  };
  for (const auto& c : cases) {
    BitmapData img(4, 4, true, 0);
    img.fillRect(c.r, 0xFF00FF00);
    int filled = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) filled += img.getPixel32(x, y) == 0xFF00FF00u;
    EXPECT_EQ(filled, c.expectedFilled) << c.r.toString();
  }
}

TEST(BitmapData, CopyPixelsClipsToBothImages) {
  auto src = coords(4, 4);
  // A target pixel (x, y) takes source pixel (x, y) - dest + the corner of the source rectangle,
  // provided that lies inside both the rectangle and the source. For the rectangle at (-1, -1),
  // target (2, 2) takes (1, 1), while target (0, 0) would need (-1, -1) and stays untouched.
  struct Case {
    Rectangle srcRect;
    Point dest;
    // Expected source coordinate copied to destination (0,0) and (2,2), or -1 for untouched.
    int at00x, at00y, at22x, at22y;
  } cases[] = {
      {{0, 0, 4, 4}, {0, 0}, 0, 0, 2, 2},
      {{-1, -1, 4, 4}, {0, 0}, -1, -1, 1, 1},    // source rect starting outside shifts the copy
      {{2, 2, 5, 5}, {-2, -2}, -1, -1, -1, -1},  // source (4, 4) would land at (0, 0): outside the source
      {{0, 0, 4, 4}, {1, 1}, -1, -1, 1, 1},
      {{0, 0, 4, 4}, {-3, -3}, 3, 3, -1, -1},
      {{1, 1, 1, 1}, {2, 2}, -1, -1, 1, 1},
  };
  for (const auto& c : cases) {
    BitmapData dst(3, 3, true, 0);
    dst.copyPixels(*src, c.srcRect, c.dest);
    // The target starts fully clear and the source pixels are all opaque, so 0 can stand for a
    // pixel that was not written.
    auto expect = [&](int x, int y, int sx, int sy) {
      uint32_t want = sx < 0 ? 0u : src->getPixel32(sx, sy);
      EXPECT_EQ(dst.getPixel32(x, y), want)
          << c.srcRect.toString() << " -> " << c.dest.toString() << " at (" << x << "," << y << ")";
    };
    expect(0, 0, c.at00x, c.at00y);
    expect(2, 2, c.at22x, c.at22y);
  }
}

TEST(BitmapData, CopyPixelsAlphaBitmapAndMerge) {
  auto src = BitmapData::create(2, 1, true, 0x80FF0000);   // half-transparent red
  auto mask = BitmapData::create(2, 1, true, 0x80000000);  // half alpha
  mask->setPixel32(1, 0, 0x00000000);

  BitmapData replace(2, 1, true, 0xFF0000FF);
  // Without merging, the source pixel replaces the target and its alpha is scaled by the mask: 128
  // * 128 / 255 is about 64, or 0x40. Where the mask is 0 the pixel is still written, and its red
  // survives under alpha 0.
  replace.copyPixels(*src, src->rect(), {0, 0}, mask.get(), {0, 0}, false);
  EXPECT_EQ(replace.getPixel32(0, 0), 0x40FF0000u) << "alpha 0x80 * 0x80";
  EXPECT_EQ(replace.getPixel32(1, 0), 0x00FF0000u) << "mask alpha 0 replaces with transparent";

  BitmapData merge(2, 1, true, 0xFF0000FF);
  // With merging, the source is blended over the target: red is 255 * 128 / 255 = 128 (0x80), and
  // blue keeps the other 127 (0x7F).
  merge.copyPixels(*src, src->rect(), {0, 0}, nullptr, {}, true);
  EXPECT_EQ(merge.getPixel32(0, 0), 0xFF80007Fu) << "half red over opaque blue";

  BitmapData mergeMasked(2, 1, true, 0xFF0000FF);
  mergeMasked.copyPixels(*src, src->rect(), {0, 0}, mask.get(), {0, 0}, true);
  EXPECT_EQ(mergeMasked.getPixel32(1, 0), 0xFF0000FFu) << "a transparent mask leaves the destination";

  // The alpha point offsets into the mask; outside the mask nothing is copied.
  BitmapData shifted(2, 1, true, 0xFF0000FF);
  // Target pixel 0 reads mask pixel 1, which has alpha 0, and is replaced. Target pixel 1 would
  // read mask pixel 2, which does not exist, so it keeps its blue.
  shifted.copyPixels(*src, src->rect(), {0, 0}, mask.get(), {1, 0}, false);
  EXPECT_EQ(shifted.getPixel32(0, 0), 0x00FF0000u);
  EXPECT_EQ(shifted.getPixel32(1, 0), 0xFF0000FFu);
}

TEST(BitmapData, CopyPixelsWithinOneImageOverlapping) {
  auto img = coords(4, 1);
  // Pixels 0 to 2 move to 1 to 3 in the same buffer. A plain copy from left to right would read
  // pixels it had already overwritten and spread pixel 0 over the whole row, so pixel 3 must be
  // checked against a fresh image.
  img->copyPixels(*img, {0, 0, 3, 1}, {1, 0});
  EXPECT_EQ(img->getPixel32(1, 0), coords(4, 1)->getPixel32(0, 0));
  EXPECT_EQ(img->getPixel32(3, 0), coords(4, 1)->getPixel32(2, 0));
}

TEST(BitmapData, ThresholdOperations) {
  // Pixels that pass the comparison get 0xFFABCDEF. Those that fail take the source pixel when
  // copySource is set and otherwise keep the target's 0x11111111. An unknown operator changes
  // nothing and returns 0, even with copySource set.
  struct Case {
    const char* op;
    uint32_t threshold;
    bool copySource;
    uint32_t expected[3];  // for source pixels 0xFF000010, 0xFF000020, 0xFF000030
    uint32_t count;
  } cases[] = {
      {"==", 0xFF000020, true, {0xFF000010, 0xFFABCDEF, 0xFF000030}, 1},
      {"!=", 0xFF000020, true, {0xFFABCDEF, 0xFF000020, 0xFFABCDEF}, 2},
      {"<", 0xFF000020, false, {0xFFABCDEF, 0x11111111, 0x11111111}, 1},
      {"<=", 0xFF000020, false, {0xFFABCDEF, 0xFFABCDEF, 0x11111111}, 2},
      {">", 0xFF000020, true, {0xFF000010, 0xFF000020, 0xFFABCDEF}, 1},
      {">=", 0xFF000020, true, {0xFF000010, 0xFFABCDEF, 0xFFABCDEF}, 2},
      {"~", 0xFF000020, true, {0x11111111, 0x11111111, 0x11111111}, 0},
  };
  auto src = BitmapData::create(3, 1, true, 0);
  src->setPixel32(0, 0, 0xFF000010);
  src->setPixel32(1, 0, 0xFF000020);
  src->setPixel32(2, 0, 0xFF000030);
  for (const auto& c : cases) {
    BitmapData dst(3, 1, true, 0x11111111);
    uint32_t n =
        dst.threshold(*src, src->rect(), {0, 0}, c.op, c.threshold, 0xFFABCDEF, 0xFFFFFFFF, c.copySource);
    EXPECT_EQ(n, c.count) << c.op;
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.getPixel32(x, 0), c.expected[x]) << c.op << " x=" << x;
  }
  // The mask limits what is compared.
  BitmapData dst(3, 1, true, 0);
  EXPECT_EQ(dst.threshold(*src, src->rect(), {0, 0}, "==", 0x00000015, 0xFF00FF00, 0xFFFFFFFF, false), 0u);
  // The mask is applied to both sides: 0x15 & 0xF0 and 0x10 & 0xF0 are both 0x10, so the first
  // pixel now matches. The call before it matched nothing and copied nothing, so the target is
  // still clear here.
  EXPECT_EQ(dst.threshold(*src, src->rect(), {0, 0}, "==", 0x00000015, 0xFF00FF00, 0x000000F0, false), 1u);
  EXPECT_EQ(dst.getPixel32(0, 0), 0xFF00FF00u);
}

TEST(BitmapData, CopyChannelTable) {
  struct Case {
    uint32_t from, to;
    uint32_t expected;
  } cases[] = {
      {BitmapData::Alpha, BitmapData::Alpha, 0x40203050},
      {BitmapData::Red, BitmapData::Alpha, 0x11203050},
      {BitmapData::Alpha, BitmapData::Blue, 0x80203040},
      {BitmapData::Green, BitmapData::Red, 0x80223050},
      {3, BitmapData::Red, 0x80203050},  // not one channel: nothing
  };
  // All eight bytes of the source and target colours differ, so a value taken from or written to
  // the wrong channel shows up. Changing alpha leaves the colour bytes as they are, because they
  // are not premultiplied.
  auto src = BitmapData::create(1, 1, true, 0x40112233);
  for (const auto& c : cases) {
    BitmapData dst(1, 1, true, 0x80203050);
    dst.copyChannel(*src, src->rect(), {0, 0}, c.from, c.to);
    EXPECT_EQ(dst.getPixel32(0, 0), c.expected) << c.from << "->" << c.to;
  }
}

TEST(BitmapData, ApplyColorMatrixFilterInPlaceAndToAnotherImage) {
  // Swap red and blue, halve alpha, add 10 to green.
  ColorMatrixFilter swap(std::vector<double>{0, 0, 1, 0, 0, 0, 1, 0, 0, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0.5, 0});
  auto img = BitmapData::create(2, 1, true, 0xFF102030);
  // Source and target are the same image and red and blue trade places, so the whole pixel must be
  // read before any of its channels is written.
  img->applyFilter(*img, img->rect(), {0, 0}, swap);
  EXPECT_EQ(img->getPixel32(0, 0), 0x80302A10u);

  auto other = BitmapData::create(3, 1, true, 0);
  // The target point moves the result one pixel right, which leaves pixel 0 clear. The swap is
  // applied a second time, so the colours return to their places, green gains another 10 and alpha
  // is halved again to 0x40.
  other->applyFilter(*img, img->rect(), {1, 0}, swap);
  EXPECT_EQ(other->getPixel32(0, 0), 0u);
  EXPECT_EQ(other->getPixel32(1, 0), 0x40103430u);

  // Values above 255 clamp.
  ColorMatrixFilter bright(
      std::vector<double>{4, 0, 0, 0, 0, 0, 1, 0, 0, -200, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
  // Red is 4 * 128 = 512 and is held at 255. Green is 128 - 200 = -72 and is held at 0, so both
  // ends of the range are covered.
  auto c = BitmapData::create(1, 1, true, 0xFF808080);
  c->applyFilter(*c, c->rect(), {0, 0}, bright);
  EXPECT_EQ(c->getPixel32(0, 0), 0xFFFF0080u);
}

TEST(BitmapData, ColorMatrixFilterCopiesItsValues) {
  std::vector<double> v(20, 0.0);
  ColorMatrixFilter f(v);
  v[0] = 5;
  EXPECT_EQ(f.matrix()[0], 0.0);
  ColorMatrixFilter shortList(std::vector<double>{0.5});
  EXPECT_EQ(shortList.matrix()[0], 0.5);
  // Index 6 is the second factor of the second row, green's share of green, which is 1 in the
  // identity.
  EXPECT_EQ(shortList.matrix()[6], 1.0) << "missing values come from the identity";
}

TEST(BitmapData, ColorTransformOnARect) {
  auto img = BitmapData::create(2, 1, true, 0xFF804020);
  // The rectangle covers the second pixel alone. Its red becomes 128 * 0.5 + 10 = 74 (0x4A), its
  // blue 0x20 * 2 = 0x40, and its alpha 127.5, rounded to 0x80.
  img->colorTransform({1, 0, 1, 1}, ColorTransform(0.5, 1, 2, 0.5, 10, 0, 0, 0));
  EXPECT_EQ(img->getPixel32(0, 0), 0xFF804020u);
  EXPECT_EQ(img->getPixel32(1, 0), 0x804A4040u);
}

TEST(BitmapData, PixelBytesAreBigEndianArgbRows) {
  auto img = BitmapData::create(2, 2, true, 0);
  img->setPixel32(0, 0, 0x01020304);
  img->setPixel32(1, 0, 0x05060708);
  img->setPixel32(0, 1, 0x090A0B0C);
  img->setPixel32(1, 1, 0x0D0E0F10);
  auto bytes = img->getPixels(img->rect());
  ASSERT_EQ(bytes.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[size_t(i)], i + 1);
  // The rectangle reaches past the image and is clipped to the one pixel (1, 1), so four bytes
  // come back and not the hundred that 5 x 5 would need.
  EXPECT_EQ(img->getPixels({1, 1, 5, 5}), (std::vector<uint8_t>{13, 14, 15, 16}));

  BitmapData back(2, 2, true, 0);
  back.setPixels(back.rect(), bytes);
  EXPECT_EQ(back.getPixel32(1, 1), 0x0D0E0F10u);
  // Running out of bytes stops the write.
  BitmapData partial(2, 2, true, 0);
  // Six bytes hold one whole pixel and half of the next. The incomplete pixel is not written and
  // stays clear.
  std::vector<uint8_t> six{1, 2, 3, 4, 5, 6};
  partial.setPixels(partial.rect(), six);
  EXPECT_EQ(partial.getPixel32(0, 0), 0x01020304u);
  EXPECT_EQ(partial.getPixel32(1, 0), 0u);
}

TEST(BitmapData, CloneDisposeAndDropPixels) {
  auto img = coords(3, 2);
  auto copy = img->clone();
  // The original is changed after cloning, so a clone that shared its buffer would show the
  // change.
  img->setPixel32(0, 0, 0);
  EXPECT_EQ(copy->getPixel32(0, 0), 0xFF000055u);
  EXPECT_NE(copy->id(), img->id());

  // Disposing gives up the size as well as the pixels, and later reads, writes and copies from the
  // image do nothing. That differs from dropPixels below, which keeps the size while reads give 0.
  copy->dispose();
  EXPECT_FALSE(copy->readable());
  EXPECT_EQ(copy->width(), 0);
  EXPECT_EQ(copy->getPixel32(0, 0), 0u);
  copy->fillRect({0, 0, 3, 2}, 0xFFFFFFFF);  // does nothing, does not crash
  BitmapData target(2, 2, true, 0);
  target.copyPixels(*copy, {0, 0, 3, 2}, {0, 0});
  EXPECT_EQ(target.getPixel32(0, 0), 0u);

  img->dropPixels();
  EXPECT_FALSE(img->readable());
  EXPECT_EQ(img->width(), 3) << "a GPU-only image keeps its size";
  EXPECT_EQ(img->getPixel32(1, 1), 0u);
}

// What images hold in pixels is counted as it is taken and given back (the memory benchmark's
// account of decoded images reads it): the pixels, their premultiplied copy, and nothing once
// disposed or gone.
// An image made deferred holds no pixels until something reads or writes them; then they come
// from its source, once. A source that gives another size reads as clear; no size or no source
// makes an empty image.
TEST(BitmapData, DeferredImagesMakeTheirPixelsFromTheSourceWhenFirstUsed) {
  int calls = 0;
  const int64_t held = pixelBytesHeld.load();
  auto img = BitmapData::createDeferred(3, 2, [&] {
    ++calls;
    return coords(3, 2);
  });
  // Asking for the size or for the state of the image must not run the source, which is why the
  // call count is still 0 after all these checks.
  EXPECT_EQ(std::pair(img->width(), img->height()), std::pair(3, 2));
  EXPECT_TRUE(img->readable());
  EXPECT_FALSE(img->pixelsHeld());
  EXPECT_TRUE(img->remakeable());
  EXPECT_FALSE(img->dropDecodedCopy()) << "nothing held to give up";
  EXPECT_EQ(pixelBytesHeld.load(), held);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(img->getPixel32(2, 1), 0xFF000055u | 2u << 16 | 1u << 8);
  EXPECT_EQ(img->getPixel32(0, 0), 0xFF000055u);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(img->pixelsHeld());
  // 3 x 2 pixels of four bytes are 24, so the image that the source returned is not counted on top
  // of the deferred one.
  EXPECT_EQ(pixelBytesHeld.load() - held, 24);

  auto written = BitmapData::createDeferred(2, 2, [] { return coords(2, 2); });
  written->setPixel32(1, 1, 0x11223344u);
  EXPECT_EQ(written->getPixel32(0, 1), 0xFF000155u) << "made before the write";
  EXPECT_EQ(written->getPixel32(1, 1), 0x11223344u);
  // After a write the source can no longer reproduce the pixels, so the image must not be treated
  // as one that can be given up and made again.
  EXPECT_FALSE(written->remakeable());

  auto changed = BitmapData::createDeferred(2, 2, [] { return coords(3, 2); });
  EXPECT_EQ(changed->getPixel32(1, 1), 0u);
  for (auto& empty : {BitmapData::createDeferred(0, 4, [] { return coords(1, 1); }),
                      BitmapData::createDeferred(2, 2, nullptr)}) {
    EXPECT_EQ(empty->width(), 0);
    EXPECT_EQ(empty->getPixel32(0, 0), 0u);
  }
}

TEST(BitmapData, HeldPixelBytesAreCounted) {
  // The counter is global and other images may already be counted, so the differences from this
  // value are what matter.
  const int64_t before = pixelBytesHeld.load();
  auto img = BitmapData::create(10, 4, true, 0);
  EXPECT_EQ(pixelBytesHeld.load() - before, 160);
  EXPECT_EQ(img->premultiplied()[0], 0u);
  // 10 x 4 pixels of four bytes are 160, and the premultiplied copy takes as much again. The clone
  // adds just 160, as it does not take that copy along, and disposing the original gives back both
  // of its buffers, 320.
  EXPECT_EQ(pixelBytesHeld.load() - before, 320);
  auto copy = img->clone();
  EXPECT_EQ(pixelBytesHeld.load() - before, 480);
  img->dispose();
  EXPECT_EQ(pixelBytesHeld.load() - before, 160);
  copy.reset();
  EXPECT_EQ(pixelBytesHeld.load(), before);
}

// A premultiplied copy let go is given back and made again, from the current pixels, when the
// image is next drawn from; one never made has nothing to let go.
TEST(BitmapData, DroppedPremultipliedCopyIsMadeAgain) {
  auto img = BitmapData::create(4, 2, true, 0x80FF0000);
  EXPECT_FALSE(img->dropPremultipliedCopy());
  const int64_t before = pixelBytesHeld.load();
  // Premultiplying scales red by the alpha, 255 * 128 / 255 = 128, which turns 0x80FF0000 into
  // 0x80800000.
  EXPECT_EQ(img->premultiplied()[0], 0x80800000u);
  EXPECT_EQ(pixelBytesHeld.load() - before, 32);
  EXPECT_TRUE(img->dropPremultipliedCopy());
  EXPECT_EQ(pixelBytesHeld.load(), before);
  EXPECT_FALSE(img->dropPremultipliedCopy());
  // This is a reference and not a copy, so it is read here before the premultiplied pixels are
  // dropped again below.
  const PixelBuffer& again = img->premultiplied();
  ASSERT_EQ(again.size(), 8u);
  EXPECT_EQ(again[7], 0x80800000u);
  EXPECT_FALSE(img->fullyOpaque());
  auto target = BitmapData::create(4, 2, true, 0);
  img->dropPremultipliedCopy();
  target->draw(*img);
  // Drawn onto a clear target, the premultiplied 0x80800000 is turned back into straight alpha:
  // 128 * 255 / 128 is 255, the original red.
  EXPECT_EQ(target->getPixel32(3, 1), 0x80FF0000u) << "drawing from the image makes the copy again";
}

TEST(BitmapData, VersionChangesWithEveryWrite) {
  auto img = BitmapData::create(2, 2, true, 0);
  uint64_t v = img->version();
  img->setPixel32(0, 0, 1);
  // The test asks just for a different number, not for a step of one.
  EXPECT_NE(img->version(), v);
  v = img->version();
  // This builds the premultiplied copy from the clear pixels. Without it, the last check would
  // build the copy for the first time and could not reveal a stale one.
  EXPECT_EQ(img->premultiplied()[0], 0u);
  img->fillRect(img->rect(), 0x80FF0000);
  EXPECT_NE(img->version(), v);
  EXPECT_EQ(img->premultiplied()[0], 0x80800000u) << "the premultiplied copy follows changes";
}

TEST(Png, RoundTripKeepsEveryPixelExactly) {
  auto img = BitmapData::create(5, 3, true, 0);
  uint32_t v = 0x12345678;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // Unsigned overflow wraps by definition, so the sequence is the same on each run. The pixels
      // get mixed alpha values, and PNG stores straight alpha, so the colours must survive
      // exactly; a detour through premultiplied values would round them.
      v = v * 1664525u + 1013904223u;
      img->setPixel32(x, y, v);
    }
  auto bytes = encodePng(*img);
  ASSERT_FALSE(bytes.empty());
  auto back = decodePng(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->width(), 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back->getPixel32(x, y), img->getPixel32(x, y));
}

TEST(Png, MalformedDataGivesNone) {
  // The bytes are a valid PNG signature and the start of a header chunk that announces 13 bytes of
  // data, none of which follow. A check of the signature alone would accept them.
  std::vector<uint8_t> junk{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  EXPECT_EQ(decodePng(junk), nullptr);
  EXPECT_EQ(decodePng({}), nullptr);
  auto good = encodePng(*BitmapData::create(4, 4, true, 0xFF00FF00));
  good.resize(good.size() / 2);  // truncated
  EXPECT_EQ(decodePng(good), nullptr);
  BitmapData empty(0, 0);
  // PNG does not allow a width or height of zero, so an empty image gives no bytes at all.
  EXPECT_TRUE(encodePng(empty).empty());
}

}  // namespace
}  // namespace platform
