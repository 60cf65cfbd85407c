/*
 * Checks colour values, whose channels are doubles nominally from 0 to 1 that convert to packed
 * integers, and a colour matrix of 4 rows by 5 columns whose fifth column is an offset on the 0 to
 * 255 scale. Matrix adjustments change the object in place and can be chained, so the tests make
 * one call or a short chain and then read entries back through at(row, column), which counts from
 * 1. Two helpers compare a whole filter or a single row. The last test drives the same classes by
 * name through a registry, which has to be filled before it can create them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Value.h"
#include "virelon/utils/ColorMatrix.h"
#include "virelon/utils/ColorValues.h"
#include "virelon/utils/Register.h"

namespace {

using namespace virelon::utils;

TEST(ColorValues, ChannelConversions) {
  EXPECT_EQ(RGB::setRGBf(1.2, 0.5, -3), 0xFF8000);  // 127.5 rounds up, the rest is clamped
  RGB half(0.5, 0, 0);
  EXPECT_EQ(half.getR8(), 128);
  EXPECT_EQ(half.get24(), 0x800000);
  RGB over(1.5, 0, 0);
  EXPECT_EQ(over.getR8(), 383);  // neither clamped nor masked
  EXPECT_EQ(over.get24(), 383 << 16);
  RGB wrapped;
  wrapped.set24(300, 0, 0);
  // Packing integers masks where reading does not: 300 keeps its low 8 bits, 300 - 256 = 44, and
  // is then scaled back to the unit range.
  EXPECT_EQ(wrapped.r, 44 * colorbits::kInv255);
  EXPECT_EQ(RGB(-0.5, 0, 0).getR8(), -128);  // half away from zero below 0 too
}

TEST(ColorValues, PackedChannelHelpers) {
  EXPECT_EQ(ARGB::getA(ARGB::BLACK), 255);
  // RGB::setB masks its argument to 8 bits, while the ARGB setters below shift it in unmasked, so
  // an oversized value spills into the next channel.
  EXPECT_EQ(RGB::setB(0x000000, 0x1FF), 0x0000FF);
  EXPECT_EQ(ARGB::setB(ARGB::BLACK, 0x1FF), static_cast<int32_t>(0xFF0001FFu));  // bit 8 set too
  EXPECT_EQ(ARGB::setG(0, 0x1FF), 0x1FF00);
  // 0x180 shifted up by 24 loses its ninth bit off the top of the 32-bit value, which leaves an
  // alpha of 0x80.
  EXPECT_EQ(ARGB::setA(0x123456, 0x180), static_cast<int32_t>(0x80123456u));
  // The setters that take a fraction clamp first, so 2.0 becomes 255 and cannot spill.
  EXPECT_EQ(ARGB::setAf(0x123456, 2.0), static_cast<int32_t>(0xFF123456u));
  EXPECT_EQ(RGB::setGf(0xFFFFFF, 0), 0xFF00FF);
  EXPECT_EQ(ARGB::setRGB(ARGB::WHITE, 1, 2, 3), static_cast<int32_t>(0xFF010203u));
  EXPECT_EQ(ARGB::getRGB(ARGB::CYAN), RGB::CYAN);

  const int32_t c = static_cast<int32_t>(0x80FF0000u);
  // Unpacking multiplies each byte by 1/255 and get32 rounds back, so a packed colour must survive
  // the round trip bit for bit, including the sign bit that an alpha of 0x80 sets.
  const ARGB v = ARGB::toARGB(c);
  EXPECT_EQ(v.a, 128 * colorbits::kInv255);
  EXPECT_EQ(v.r, 255 * colorbits::kInv255);
  EXPECT_EQ(v.g, 0);
  EXPECT_EQ(v.get32(), c);
}

TEST(ColorValues, LerpArgumentOrders) {
  RGB black, white(1, 1, 1), out;
  // RGB takes the output before the fraction and ARGB takes it after. The receiver is the starting
  // colour and stays unchanged unless it is passed as the output.
  black.lerp(white, out, 0.25);
  EXPECT_EQ(out.r, 0.25);
  EXPECT_EQ(out.b, 0.25);
  EXPECT_EQ(black.r, 0);
  ARGB from(0, 0, 0, 0), to(1, 1, 1, 1);
  from.lerp(to, 0.5, from);  // the output may be the value itself
  EXPECT_EQ(from.a, 0.5);
  EXPECT_EQ(from.g, 0.5);
}

// Copies the filter's 20 numbers, row after row, into a vector that can be compared with a literal
// list. The filter is held in a local so that begin and end come from one living object.
std::vector<double> filterOf(ColorMatrix& m) {
  const auto filter = m.getFilter();
  return std::vector<double>(filter->matrix().begin(), filter->matrix().end());
}

// Compares the five entries of a row, counted from 1. A tolerance of 0 demands exact equality, and
// expected must hold at least five numbers because the index is not checked.
void expectRow(const ColorMatrix& m, int row, std::vector<double> expected, double tolerance = 0) {
  for (int c = 1; c <= 5; ++c) {
    if (tolerance == 0)
      EXPECT_EQ(m.at(row, c), expected[static_cast<size_t>(c - 1)]) << "m" << row << c;
    else
      EXPECT_NEAR(m.at(row, c), expected[static_cast<size_t>(c - 1)], tolerance) << "m" << row << c;
  }
}

TEST(ColorMatrix, FreshMatrixAndOffsetsThatDoNotAccumulate) {
  ColorMatrix fresh;
  EXPECT_EQ(filterOf(fresh), (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));

  ColorMatrix bright;
  // The offset is 0.5 * 255 = 127.5 for the three colour rows. A further adjustment replaces what
  // the fifth column held instead of adding to it, and the hue and deficiency calls below drop it
  // to 0 in the same way.
  bright.adjustBrightness(0.5);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(bright.at(r, 5), 127.5);
  EXPECT_EQ(bright.at(4, 5), 0);
  bright.adjustBrightness(0.5);
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(bright.at(r, 5), 127.5);  // not 255
  EXPECT_EQ(bright.at(2, 2), 1);

  ColorMatrix hued;
  hued.adjustBrightness(0.2).adjustHue(30);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(hued.at(r, 5), 0);

  ColorMatrix deficient;
  deficient.adjustBrightness(0.5).applyColorDeficiency(ColorDeficiencyTypes::Tritanopia);
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(deficient.at(r, 5), 0);
}

TEST(ColorMatrix, Adjustments) {
  ColorMatrix contrast;
  // An amount of 1 doubles the channels and offsets them by -128, so the middle level stays put: 2
  // * 128 - 128 = 128.
  contrast.adjustContrast(1);
  expectRow(contrast, 1, {2, 0, 0, 0, -128});
  expectRow(contrast, 3, {0, 0, 2, 0, -128});
  expectRow(contrast, 4, {0, 0, 0, 1, 0});

  ColorMatrix grey;
  // With no saturation the three colour rows are the same luminance weights. They add up to 1, so
  // white stays white.
  grey.adjustSaturation(0);
  for (int r = 1; r <= 3; ++r) expectRow(grey, r, {0.212671, 0.71516, 0.072169, 0, 0});

  ColorMatrix keep;
  keep.adjustBrightness(0.3).adjustHue(0).adjustSaturation(1);
  expectRow(keep, 1, {1, 0, 0, 0, 0}, 1e-15);
  expectRow(keep, 2, {0, 1, 0, 0, 0}, 1e-15);

  ColorMatrix red;
  // The luminance weights are multiplied by the tint's own channels: red 1 keeps them, green 0 and
  // blue 0 clear their rows, and alpha is left alone.
  red.colorize(0xFF0000);
  expectRow(red, 1, {0.212671, 0.71516, 0.072169, 0, 0}, 1e-16);
  expectRow(red, 2, {0, 0, 0, 0, 0});
  expectRow(red, 3, {0, 0, 0, 0, 0});
  expectRow(red, 4, {0, 0, 0, 1, 0});

  ColorMatrix greenOnly;
  // The arguments are bit masks of source channels, one per output row. 2 selects green, and 3 = 1
  // + 2 selects red and green, which then share the row at 0.5 each.
  greenOnly.setChannels(2, 2, 2, 8);
  for (int r = 1; r <= 3; ++r) expectRow(greenOnly, r, {0, 1, 0, 0, 0});
  ColorMatrix mean;
  mean.setChannels(3, 2, 4, 8);
  expectRow(mean, 1, {0.5, 0.5, 0, 0, 0});

  ColorMatrix noAlpha;
  noAlpha.adjustBrightness(0.1).clearChannels(false, false, false, true);
  expectRow(noAlpha, 4, {0, 0, 0, 0, 0});
  EXPECT_EQ(noAlpha.at(1, 5), 25.5);  // other rows keep their offsets
}

TEST(ColorMatrix, RotationsUseTheCosineOnly) {
  ColorMatrix m;
  m.rotateBlue(90);
  // The degree factor is slightly below pi / 180, so 90 degrees falls just short of a right angle
  // and the cosine is near 4.6e-14. Using the same factor here lets the rows be compared exactly,
  // and the bounds catch a more precise constant.
  const double c = std::cos(90 * 0.01745329251994278);
  EXPECT_GT(c, 4e-14);
  EXPECT_LT(c, 5e-14);
  expectRow(m, 1, {c, -c, 0, 0, 0});
  expectRow(m, 2, {c, c, 0, 0, 0});
  expectRow(m, 3, {0, 0, 1, 0, 0});
}

TEST(ColorMatrix, HueMatricesAreBuiltOnce) {
  ColorMatrix m;
  m.initHue();
  // The address is remembered because equal contents would not show whether the second initHue had
  // built a new matrix.
  const ColorMatrix* pre = m.preHue.get();
  m.initHue();
  EXPECT_EQ(m.preHue.get(), pre);
  expectRow(*m.preHue, 3, {-1.72374, -3.46948, 1, 0, 0}, 1e-5);
  expectRow(*m.preHue, 1, {1, 0, 0, 0, 0});
  // The cosine of 45 degrees to seven places, hence the tolerance of 1e-7.
  const double h = 0.7071068;
  expectRow(*m.postHue, 2, {0, h, -h, 0, 0}, 1e-7);
  expectRow(*m.postHue, 3, {0, h, h, 0, 0}, 1e-7);

  ColorMatrix rotated;
  // Unlike adjustHue(0) above, which gives the identity within rounding, this call leaves the
  // fixed mixing of the hue matrices visible.
  rotated.rotateHue(0);  // not the identity
  expectRow(rotated, 1, {1, -h, h, 0, 0}, 1e-7);
  expectRow(rotated, 2, {1, h, -h, 0, 0}, 1e-7);
  expectRow(rotated, 3, {0, h, h, 0, 0}, 1e-7);
  expectRow(rotated, 4, {0, 0, 0, 1, 0});
}

TEST(ColorMatrix, VectorsArraysAndColours) {
  ColorMatrix m;
  m.adjustBrightnessRGB(0.1, 0.2, 0.4);
  std::vector<double> empty;
  // Missing entries count as 0 and the vector grows to four, so the offsets themselves come out.
  // Entries after the fourth pass through unchanged.
  EXPECT_EQ(m.transformVector(empty), (std::vector<double>{25.5, 51, 102, 0}));
  std::vector<double> longer{1, 2, 3, 4, 99};
  EXPECT_EQ(m.transformVector(longer), (std::vector<double>{26.5, 53, 105, 4, 99}));

  ColorMatrix fresh;
  // The constructor takes alpha first, and the channels are on the 0 to 255 scale here. Alpha -3
  // clamps to 0, 10.4 rounds to 10, 10.5 to 11, and 300 clamps to 255.
  ARGB colour(-3, 10.4, 10.5, 300);
  fresh.applyMatrix(colour, colour);
  EXPECT_EQ(colour.r, 10);
  EXPECT_EQ(colour.g, 11);
  EXPECT_EQ(colour.b, 255);
  EXPECT_EQ(colour.a, 0);

  std::vector<double> out{7};
  EXPECT_EQ(m.toArray(out).size(), 20u);
  // Index 14 is row 3, column 5: 2 * 5 + 4. The 7 that was in the vector is overwritten.
  EXPECT_EQ(out[14], 102);

  ColorMatrix a, b, target;
  a.invert();
  b.adjustBrightness(1);
  // The product leaves out the first matrix's own offset of 255: -1 * 255 = -255. The blend below
  // shows that this offset exists, since (255 + 255) / 2 = 255, and also that the output may be
  // one of the inputs.
  ColorMatrix::mulMatrixMatrix(a, b, target);
  expectRow(target, 1, {-1, 0, 0, 0, -255});
  ColorMatrix::blendMatrixMatrix(a, b, a, 0.5);
  expectRow(a, 1, {0, 0, 0, 0, 255});
}

TEST(ColorMatrix, ColourDeficiencies) {
  ColorMatrix m;
  m.applyColorDeficiency(ColorDeficiencyTypes::Protanopia);
  EXPECT_EQ(filterOf(m),
            (std::vector<double>{0.567, 0.433, 0, 0, 0, 0.558, 0.442, 0, 0, 0, 0, 0.242, 0.758, 0, 0, 0, 0, 0, 1, 0}));
  ColorMatrix grey;
  grey.applyColorDeficiency(ColorDeficiencyTypes::Achromatopsia);
  for (int r = 2; r <= 3; ++r)
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(grey.at(r, c), grey.at(1, c));
  ColorMatrix twice;
  twice.applyColorDeficiency(ColorDeficiencyTypes::Deuteranopia).applyColorDeficiency(ColorDeficiencyTypes::Deuteranopia);
  // Deficiencies compose by matrix multiplication, so applying one twice is stronger than once:
  // 0.390625 + 0.2625 = 0.653125 instead of 0.625.
  EXPECT_EQ(twice.at(1, 1), 0.625 * 0.625 + 0.375 * 0.7);  // the block squared
  EXPECT_EQ(twice.at(1, 2), 0.625 * 0.375 + 0.375 * 0.3);

  EXPECT_EQ(colorDeficiencyFromName("Protanopia"), ColorDeficiencyTypes::Protanopia);
  EXPECT_EQ(colorDeficiencyFromName("Achromatomaly"), ColorDeficiencyTypes::Achromatomaly);
  // The lookup is case sensitive, and an unknown name raises an error instead of choosing a
  // default.
  EXPECT_THROW(colorDeficiencyFromName("protanopia"), core::TypeError);
  EXPECT_EQ(toString(ColorDeficiencyTypes::Protanopia), "ColorDeficiencyTypes.Protanopia");
}

}  // namespace

namespace {

TEST(ColorMatrix, ReachableByName) {
  core::ClassRegistry registry;
  virelon::utils::registerClasses(registry);
  auto m = registry.create("virelon.utils.ColorMatrix");
  ASSERT_NE(m, nullptr);
  const core::Value chained = m->callMethod("adjustBrightness", {core::Value(0.5)});
  // Chaining through the registry returns the very same object, not a copy.
  EXPECT_EQ(chained.asObject().get(), m.get());
  EXPECT_EQ(m->getField("m15"), core::Value(127.5));
  m->callMethod("colorize", {core::Value(0xFF0000), core::Value()});  // no amount: 1
  EXPECT_EQ(m->getField("m22"), core::Value(0.0));
  // An integer stored in a numeric field reads back as a double.
  EXPECT_TRUE(m->setField("m45", core::Value(3)));
  EXPECT_EQ(m->getField("m45"), core::Value(3.0));
  auto rgb = registry.create("virelon.utils.RGB");
  rgb->setField("r", core::Value(0.5));
  EXPECT_EQ(rgb->callMethod("get24"), core::Value(0x800000));
}

}  // namespace
