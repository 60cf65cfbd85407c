/*
 * Builds colour transforms as four rows of five doubles (red, green, blue, alpha out; the fifth
 * column an offset on the 0 to 255 scale) and applies them to single colours or hands them to a
 * platform filter. The adjusting methods mostly fill a local matrix and multiply it into the
 * member m, so their effects depend on call order. The rotate and shear methods overwrite m
 * instead, dropping what was there. Results leave through applyMatrix, transformVector, toArray or
 * getFilter, and the class description at the end exposes a subset by name.
 */
#include "virelon/utils/ColorMatrix.h"

#include <cmath>
#include <span>

#include "core/ClassInfo.h"
#include "core/Numbers.h"
#include "core/Value.h"

namespace virelon::utils {
namespace {

using Entries = ColorMatrix::Entries;

constexpr Entries kIdentity{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// Rows and columns count from 1 and storage is row by row: idx(2, 5) is 1 * 5 + 4 = 9, the green
// offset, and idx(4, 5) is 19, the last entry. Nothing checks the range.
constexpr size_t idx(int row, int column) { return static_cast<size_t>((row - 1) * 5 + column - 1); }

// Sets row `row` of n to [c1, c2, c3, c4, offset].
void row(Entries& n, int r, double c1, double c2, double c3, double c4, double offset) {
  n[idx(r, 1)] = c1;
  n[idx(r, 2)] = c2;
  n[idx(r, 3)] = c3;
  n[idx(r, 4)] = c4;
  n[idx(r, 5)] = offset;
}

// The simulation matrices of the colour-vision deficiencies, rows red, green, blue out.
constexpr double kDeficiency[8][9] = {
    {0.567, 0.433, 0, 0.558, 0.442, 0, 0, 0.242, 0.758},          // Protanopia
    {0.817, 0.183, 0, 0.333, 0.667, 0, 0, 0.125, 0.875},          // Protanomaly
    {0.625, 0.375, 0, 0.7, 0.3, 0, 0, 0.3, 0.7},                  // Deuteranopia
    {0.8, 0.2, 0, 0.258, 0.742, 0, 0, 0.142, 0.858},              // Deuteranomaly
    {0.95, 0.05, 0, 0, 0.433, 0.567, 0, 0.475, 0.525},            // Tritanopia
    {0.967, 0.033, 0, 0, 0.733, 0.267, 0, 0.183, 0.817},          // Tritanomaly
    {0.299, 0.587, 0.114, 0.299, 0.587, 0.114, 0.299, 0.587, 0.114},  // Achromatopsia
    {0.618, 0.32, 0.062, 0.163, 0.775, 0.062, 0.163, 0.32, 0.516},    // Achromatomaly
};

// Must keep the order of the enumerators and of the rows of kDeficiency, since both tables are
// indexed by the enumerator's integer value.
constexpr const char* kDeficiencyNames[8] = {"Protanopia",    "Protanomaly", "Deuteranopia",  "Deuteranomaly",
                                             "Tritanopia",    "Tritanomaly", "Achromatopsia", "Achromatomaly"};

// The clamp of Utils.clamp with the bounds 0 and 255.
int32_t clampByte(int32_t v) { return v > 255 ? 255 : (v < 0 ? 0 : v); }

}  // namespace

std::string toString(ColorDeficiencyTypes kind) {
  return std::string("ColorDeficiencyTypes.") + kDeficiencyNames[static_cast<int>(kind)];
}

// Takes the bare, case-sensitive name, without the "ColorDeficiencyTypes." prefix that toString
// puts in front. An unknown or empty name throws.
ColorDeficiencyTypes colorDeficiencyFromName(std::string_view name) {
  for (int i = 0; i < 8; ++i)
    if (name == kDeficiencyNames[i]) return static_cast<ColorDeficiencyTypes>(i);
  throw core::TypeError("No such constructor " + std::string(name) + " of ColorDeficiencyTypes");
}

ColorMatrix::ColorMatrix() : m(kIdentity) {}

ColorMatrix& ColorMatrix::identity() {
  m = kIdentity;
  return *this;
}

void ColorMatrix::set(const Entries& entries) { m = entries; }

// Puts n on the right of the product, so in the 4x4 part n acts on the incoming colour first and
// the earlier contents act on its result. n must not be this matrix's own entries, because later
// rows would then read rows already replaced.
void ColorMatrix::mul(const Entries& n) {
  for (int i = 1; i <= 4; ++i) {
    // The row is copied out first because the loop below overwrites the very entries each sum
    // needs.
    const double a1 = at(i, 1), a2 = at(i, 2), a3 = at(i, 3), a4 = at(i, 4);
    for (int c = 1; c <= 5; ++c)
      at(i, c) = a1 * n[idx(1, c)] + a2 * n[idx(2, c)] + a3 * n[idx(3, c)] + a4 * n[idx(4, c)];
  }
}

ColorMatrix& ColorMatrix::adjustBrightness(double v) { return adjustBrightnessRGB(v, v, v); }

// The arguments are fractions of full scale: 0.2 puts 255 * 0.2 = 51 in the offset of n.
ColorMatrix& ColorMatrix::adjustBrightnessRGB(double r, double g, double b) {
  Entries n = kIdentity;
  n[idx(1, 5)] = 255 * r;
  n[idx(2, 5)] = 255 * g;
  n[idx(3, 5)] = 255 * b;
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::adjustContrast(double v) { return adjustContrastRGB(v, v, v); }

// The offset makes 128 the fixed point of n. With r = 0.5 the scale is 1.5 and the offset -64, so
// 128 gives 192 - 64 = 128, while 200 gives 236. At -1 the scale is 0 and every input becomes 128.
ColorMatrix& ColorMatrix::adjustContrastRGB(double r, double g, double b) {
  const double sr = r + 1, sg = g + 1, sb = b + 1;
  Entries n = kIdentity;
  n[idx(1, 1)] = sr;
  n[idx(2, 2)] = sg;
  n[idx(3, 3)] = sb;
  n[idx(1, 5)] = 128 * (1 - sr);
  n[idx(2, 5)] = 128 * (1 - sg);
  n[idx(3, 5)] = 128 * (1 - sb);
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::adjustAlphaContrast(double v) {
  const double s = v + 1;
  Entries n = kIdentity;
  n[idx(4, 4)] = s;
  n[idx(4, 5)] = 128 * (1 - s);
  mul(n);
  return *this;
}

// Here s is the factor itself, not a change around 0 as in the contrast methods: 1 makes n the
// identity, and 0 makes the three colour rows equal, the same n that desaturate uses.
ColorMatrix& ColorMatrix::adjustSaturation(double s) {
  const double lr = LUMA_R, lg = LUMA_G, lb = LUMA_B;
  const double ar = lr * (1 - s), ag = lg * (1 - s), ab = lb * (1 - s);
  Entries n = kIdentity;
  row(n, 1, ar + s, ag, ab, 0, 0);
  row(n, 2, ar, ag + s, ab, 0, 0);
  row(n, 3, ar, ag, ab + s, 0, 0);
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::adjustHue(double degrees) {
  const double a = degrees * kDegrees;
  const double c = std::cos(a), s = std::sin(a);
  const double lr = LUMA_R, lg = LUMA_G, lb = LUMA_B;
  // At 0 degrees c is 1 and s is 0, which reduces the rows to the identity. The sine constants of
  // the green row add up to 0 (0.143 + 0.14 - 0.283), so the sine part adds nothing to that row
  // for a grey input.
  Entries n = kIdentity;
  row(n, 1, lr + c * (1 - lr) - s * lr, lg - c * lg - s * lg, lb - c * lb + s * (1 - lb), 0, 0);
  row(n, 2, lr - c * lr + 0.143 * s, lg + c * (1 - lg) + 0.14 * s, lb - c * lb - 0.283 * s, 0, 0);
  row(n, 3, lr - c * lr - s * (1 - lr), lg - c * lg + s * lg, lb + c * (1 - lb) + s * lb, 0, 0);
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::colorize(int32_t rgb, double amount) {
  // Masking after the shift drops the sign bits and anything in the top byte, so only the low 24
  // bits count.
  const double r = ((rgb >> 16) & 255) * colorbits::kInv255;
  const double g = ((rgb >> 8) & 255) * colorbits::kInv255;
  const double b = (rgb & 255) * colorbits::kInv255;
  const double lr = LUMA_R, lg = LUMA_G, lb = LUMA_B;
  // Share of the original colour that stays: amount 0 makes n the identity, amount 1 leaves only
  // the tint scaled by the weighted brightness.
  const double k = 1 - amount;
  Entries n = kIdentity;
  row(n, 1, amount * r * lr + k, amount * r * lg, amount * r * lb, 0, 0);
  row(n, 2, amount * g * lr, amount * g * lg + k, amount * g * lb, 0, 0);
  row(n, 3, amount * b * lr, amount * b * lg, amount * b * lb + k, 0, 0);
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::desaturate() { return average(LUMA_R, LUMA_G, LUMA_B); }

// Three equal colour rows give the same value in red, green and blue, hence a grey; alpha passes
// through n unchanged.
ColorMatrix& ColorMatrix::average(double r, double g, double b) {
  Entries n = kIdentity;
  for (int i = 1; i <= 3; ++i) row(n, i, r, g, b, 0, 0);
  mul(n);
  return *this;
}

// Each colour channel of n becomes 255 - x, so 200 turns into 55; alpha is kept.
ColorMatrix& ColorMatrix::invert() {
  Entries n = kIdentity;
  for (int i = 1; i <= 3; ++i) {
    n[idx(i, i)] = -1;
    n[idx(i, 5)] = 255;
  }
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::invertAlpha() {
  Entries n = kIdentity;
  n[idx(4, 4)] = -1;
  n[idx(4, 5)] = 255;
  mul(n);
  return *this;
}

// Multiplies rather than assigns: two calls with 0.5 on an identity matrix leave an alpha factor
// of 0.25.
ColorMatrix& ColorMatrix::setAlpha(double alpha) {
  Entries n = kIdentity;
  n[idx(4, 4)] = alpha;
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::setMultiplicators(double red, double green, double blue, double alpha) {
  Entries n = kIdentity;
  n[idx(1, 1)] = red;
  n[idx(2, 2)] = green;
  n[idx(3, 3)] = blue;
  n[idx(4, 4)] = alpha;
  mul(n);
  return *this;
}

// Each argument is a bit mask of the source channels feeding that output: 1 red, 2 green, 4 blue,
// 8 alpha, higher bits ignored. Masks 1, 2, 4, 8 in that order make n the identity.
ColorMatrix& ColorMatrix::setChannels(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  Entries n{};
  const int32_t masks[4] = {red, green, blue, alpha};
  for (int i = 0; i < 4; ++i) {
    const int32_t mask = masks[i];
    const int count = ((mask & 1) != 0) + ((mask & 2) != 0) + ((mask & 4) != 0) + ((mask & 8) != 0);
    // Selected sources are averaged, so mask 3 takes half of red and half of green. An empty mask
    // gives a row of zeros instead of a division by zero.
    const double w = count == 0 ? 0 : 1.0 / count;
    row(n, i + 1, (mask & 1) ? w : 0, (mask & 2) ? w : 0, (mask & 4) ? w : 0, (mask & 8) ? w : 0, 0);
  }
  mul(n);
  return *this;
}

// Zeroes output rows of m directly, offset included, without going through mul.
ColorMatrix& ColorMatrix::clearChannels(bool red, bool green, bool blue, bool alpha) {
  const bool clear[4] = {red, green, blue, alpha};
  for (int i = 0; i < 4; ++i)
    if (clear[i])
      for (int c = 1; c <= 5; ++c) at(i + 1, c) = 0;
  return *this;
}

// Each colour row computes factor * (brightness - t), and the clamp in applyMatrix turns a large
// factor into a near step. With t = 128 and factor 256, brightness 129 gives 256, clamped to 255,
// and 127 gives -256, clamped to 0.
ColorMatrix& ColorMatrix::threshold(double t, double factor) {
  const double lr = LUMA_R, lg = LUMA_G, lb = LUMA_B;
  Entries n = kIdentity;
  for (int i = 1; i <= 3; ++i) row(n, i, factor * lr, factor * lg, factor * lb, 0, -factor * t);
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::thresholdAlpha(double t, double factor) {
  Entries n = kIdentity;
  n[idx(4, 4)] = factor;
  n[idx(4, 5)] = -factor * t;
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::luminance2Alpha() { return rgb2Alpha(LUMA_R, LUMA_G, LUMA_B); }
ColorMatrix& ColorMatrix::averageRGB2Alpha() { return rgb2Alpha(INV3, INV3, INV3); }

// n starts from zeros, so the source alpha is ignored: the colour rows hold only the offset 255
// (white) and alpha becomes the weighted sum of red, green and blue.
ColorMatrix& ColorMatrix::rgb2Alpha(double r, double g, double b) {
  Entries n{};
  for (int i = 1; i <= 3; ++i) row(n, i, 0, 0, 0, 0, 255);
  row(n, 4, r, g, b, 0, 0);
  mul(n);
  return *this;
}

ColorMatrix& ColorMatrix::rotateRed(double degrees) {
  const double c = std::cos(degrees * kDegrees);
  m = {};
  at(1, 1) = 1;
  at(2, 2) = c;
  at(2, 3) = -c;
  at(3, 2) = c;
  at(3, 3) = c;
  at(4, 4) = 1;
  return *this;
}

ColorMatrix& ColorMatrix::rotateGreen(double degrees) {
  const double c = std::cos(degrees * kDegrees);
  m = {};
  at(1, 1) = c;
  at(1, 3) = c;
  at(2, 2) = 1;
  at(3, 1) = -c;
  at(3, 3) = c;
  at(4, 4) = 1;
  return *this;
}

ColorMatrix& ColorMatrix::rotateBlue(double degrees) {
  const double c = std::cos(degrees * kDegrees);
  m = {};
  at(1, 1) = c;
  at(1, 2) = -c;
  at(2, 1) = c;
  at(2, 2) = c;
  at(3, 3) = 1;
  at(4, 4) = 1;
  return *this;
}

// Red out becomes red + green * g + blue * b, with the other channels unchanged.
ColorMatrix& ColorMatrix::shearRed(double green, double blue) {
  identity();
  at(1, 2) = green;
  at(1, 3) = blue;
  return *this;
}

ColorMatrix& ColorMatrix::shearGreen(double red, double blue) {
  identity();
  at(2, 1) = red;
  at(2, 3) = blue;
  return *this;
}

ColorMatrix& ColorMatrix::shearBlue(double red, double green) {
  identity();
  at(3, 1) = red;
  at(3, 2) = green;
  return *this;
}

void ColorMatrix::initHue() {
  // The flag belongs to the instance, so each matrix builds its helper matrices at most once.
  if (hueInitialized) return;
  hueInitialized = true;
  preHue = std::make_unique<ColorMatrix>();
  preHue->rotateGreen(-39.182655);
  std::vector<double> lum{LUMA_R2, LUMA_G2, LUMA_B2, 1};
  // Overwrites lum in place; the quotients below use the transformed values.
  preHue->transformVector(lum);
  const double red = lum[0] / lum[2];
  const double green = lum[1] / lum[2];
  preHue->shearBlue(red, green);
  postHue = std::make_unique<ColorMatrix>();
  postHue->rotateRed(-45);
}

ColorMatrix& ColorMatrix::rotateHue(double degrees) {
  initHue();
  rotateBlue(degrees);
  mul(postHue->m);
  return *this;
}

ColorMatrix& ColorMatrix::applyColorDeficiency(ColorDeficiencyTypes kind) {
  // The nine numbers are three rows of three, so offsets 0, 3 and 6 select the red, green and blue
  // rows. The alpha column of m is left alone.
  const double* n = kDeficiency[static_cast<int>(kind)];
  for (int i = 1; i <= 4; ++i) {
    const double a1 = at(i, 1), a2 = at(i, 2), a3 = at(i, 3);
    for (int j = 1; j <= 3; ++j) at(i, j) = a1 * n[j - 1] + a2 * n[3 + j - 1] + a3 * n[6 + j - 1];
    at(i, 5) = 0;
  }
  return *this;
}

// Missing entries count as 0 and the vector grows to four; entries past the fourth stay untouched.
// Unlike applyMatrix, this neither rounds nor clamps.
std::vector<double>& ColorMatrix::transformVector(std::vector<double>& values) const {
  auto x = [&](size_t i) { return i < values.size() ? values[i] : 0.0; };
  // Copied before the loop, which writes its results over the same vector.
  const double x0 = x(0), x1 = x(1), x2 = x(2), x3 = x(3);
  if (values.size() < 4) values.resize(4);
  for (int i = 1; i <= 4; ++i)
    values[static_cast<size_t>(i - 1)] = at(i, 1) * x0 + at(i, 2) * x1 + at(i, 3) * x2 + at(i, 4) * x3 + at(i, 5);
  return values;
}

ARGB& ColorMatrix::applyMatrix(const ARGB& source, ARGB& destination) const {
  const double r = source.r, g = source.g, b = source.b, a = source.a;
  // All four results are collected before destination is written, and source is read beforehand,
  // so both may be the same object.
  double out[4];
  for (int i = 1; i <= 4; ++i) {
    const double v = r * at(i, 1) + 0.5 + g * at(i, 2) + b * at(i, 3) + a * at(i, 4) + at(i, 5);
    // The conversion to an integer comes before the clamp: 300.5 ends as 255 and a negative sum as
    // 0.
    out[i - 1] = clampByte(core::toInt32(v));
  }
  destination.r = out[0];
  destination.g = out[1];
  destination.b = out[2];
  destination.a = out[3];
  return destination;
}

// Only grows the vector: a longer one keeps its size and whatever follows the first 20 entries.
std::vector<double>& ColorMatrix::toArray(std::vector<double>& out) const {
  if (out.size() < 20) out.resize(20);
  std::copy(m.begin(), m.end(), out.begin());
  return out;
}

std::shared_ptr<platform::ColorMatrixFilter> ColorMatrix::getFilter() {
  // The member vector is a snapshot; later changes to m reach it only when it is filled again.
  toArray(matrix);
  return std::make_shared<platform::ColorMatrixFilter>(matrix);
}

// Computes a times b. target may be a, but not b, whose entries the first assignment would replace
// before they are used.
ColorMatrix& ColorMatrix::mulMatrixMatrix(const ColorMatrix& a, const ColorMatrix& b, ColorMatrix& target) {
  target.m = a.m;
  target.mul(b.m);
  return target;
}

// Interpolates entry by entry: amount 0 gives a, 1 gives b, and values outside that range
// extrapolate. target may be a or b, since each entry is read before it is written.
ColorMatrix& ColorMatrix::blendMatrixMatrix(const ColorMatrix& a, const ColorMatrix& b, ColorMatrix& target,
                                            double amount) {
  for (size_t i = 0; i < 20; ++i) target.m[i] = (1 - amount) * a.m[i] + amount * b.m[i];
  return target;
}

const core::ClassInfo& ColorMatrix::staticClassInfo() {
  // The function-local static is built on the first call and shared by all later ones.
  static const core::ClassInfo info = [] {
    core::ClassBuilder<ColorMatrix> builder("virelon.utils.ColorMatrix");
    for (int r = 1; r <= 4; ++r)
      for (int c = 1; c <= 5; ++c) {
        // Properties are named m11 to m45 by row and column. The accessors capture the index by
        // value because they outlive the loop.
        const size_t i = idx(r, c);
        builder.property(
            "m" + std::to_string(r) + std::to_string(c), [i](const ColorMatrix& x) { return x.m[i]; },
            [i](ColorMatrix& x, double v) { x.m[i] = v; });
      }
    // Wraps an operation so that the scripted call returns its receiver and can be chained. The
    // lock yields a null pointer for a matrix not owned by a shared_ptr.
    auto chain = [](auto op) {
      return [op](ColorMatrix& x, std::span<const core::Value> args) {
        op(x, args);
        return core::Value(x.weak_from_this().lock());
      };
    };
    auto num = [](std::span<const core::Value> a, size_t i) {
      return core::ValueCodec<double>::fromValue(core::detail::argAt(a, i));
    };
    builder.field("hueInitialized", &ColorMatrix::hueInitialized)
        .method("identity", chain([](ColorMatrix& x, auto) { x.identity(); }))
        .method("adjustBrightness", chain([num](ColorMatrix& x, auto a) { x.adjustBrightness(num(a, 0)); }))
        .method("adjustContrast", chain([num](ColorMatrix& x, auto a) { x.adjustContrast(num(a, 0)); }))
        .method("adjustSaturation", chain([num](ColorMatrix& x, auto a) { x.adjustSaturation(num(a, 0)); }))
        .method("adjustHue", chain([num](ColorMatrix& x, auto a) { x.adjustHue(num(a, 0)); }))
        .method("colorize", chain([num](ColorMatrix& x, auto a) {
                  // A missing or null second argument means an amount of 1, the full tint.
                  x.colorize(core::ValueCodec<int32_t>::fromValue(core::detail::argAt(a, 0)),
                             a.size() > 1 && !a[1].isNull() ? num(a, 1) : 1.0);
                }))
        .method("invert", chain([](ColorMatrix& x, auto) { x.invert(); }))
        .method("desaturate", chain([](ColorMatrix& x, auto) { x.desaturate(); }))
        .factory();
    return builder.build();
  }();
  return info;
}

}  // namespace virelon::utils
