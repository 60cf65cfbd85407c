#pragma once

// ColorMatrix: a 4 x 5 colour transformation in the form the display's colour-matrix filter takes.
// Rows give the output red, green, blue and alpha; columns the coefficients of the input red, green,
// blue and alpha and a constant offset in 0..255 units.
//
// Adjustments multiply their own matrix N in on the right, row by row in place (no temporary, no
// allocation). The multiplication keeps only the 4 x 4 part of the old matrix: new offsets are the
// old 4 x 4 part times N's offsets, so offsets never accumulate over successive adjustments. On a
// new (identity) matrix an adjustment gives exactly its N, which is how the engine uses the class:
// one fresh matrix per filter.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Object.h"
#include "platform/display/Filters.h"
#include "virelon/utils/ColorValues.h"

namespace virelon::utils {

// Kinds of colour-vision deficiency, in index order.
enum class ColorDeficiencyTypes : int32_t {
  Protanopia,
  Protanomaly,
  Deuteranopia,
  Deuteranomaly,
  Tritanopia,
  Tritanomaly,
  Achromatopsia,
  Achromatomaly,
};
// "ColorDeficiencyTypes.Protanopia" ...
std::string toString(ColorDeficiencyTypes kind);
// The kind of exactly that (case-sensitive) name; core::TypeError for any other name.
ColorDeficiencyTypes colorDeficiencyFromName(std::string_view name);

class ColorMatrix : public core::Object {
  CORE_REFLECTED_CLASS()

  // Class-wide luminance weights, read by the operations each time they run.
  static inline double LUMA_R = 0.212671;
  static inline double LUMA_G = 0.71516;
  static inline double LUMA_B = 0.072169;
  static inline double LUMA_R2 = 0.3086;  // used by initHue
  static inline double LUMA_G2 = 0.6094;
  static inline double LUMA_B2 = 0.082;
  static inline double INV3 = 1.0 / 3;
  // Degrees to radians, for every operation that takes an angle (slightly below pi / 180).
  static constexpr double kDegrees = 0.01745329251994278;

  using Entries = std::array<double, 20>;  // m11 ... m15, m21 ... m45 in row-major order

  ColorMatrix();  // the identity
  ColorMatrix(const ColorMatrix&) = delete;
  ColorMatrix& operator=(const ColorMatrix&) = delete;

  // Entry of row 1..4 and column 1..5.
  double& at(int row, int column) { return m[static_cast<size_t>((row - 1) * 5 + column - 1)]; }
  double at(int row, int column) const { return m[static_cast<size_t>((row - 1) * 5 + column - 1)]; }

  ColorMatrix& identity();
  void set(const Entries& entries);
  void mul(const Entries& n);  // multiplies n in on the right

  ColorMatrix& adjustBrightness(double v);
  ColorMatrix& adjustBrightnessRGB(double r, double g, double b);
  ColorMatrix& adjustContrast(double v);
  ColorMatrix& adjustContrastRGB(double r, double g, double b);
  ColorMatrix& adjustAlphaContrast(double v);
  ColorMatrix& adjustSaturation(double s);
  ColorMatrix& adjustHue(double degrees);
  ColorMatrix& colorize(int32_t rgb, double amount = 1);
  ColorMatrix& desaturate();
  ColorMatrix& average(double r = 0.33333333, double g = 0.33333333, double b = 0.33333333);
  ColorMatrix& invert();
  ColorMatrix& invertAlpha();
  ColorMatrix& setAlpha(double alpha);
  ColorMatrix& setMultiplicators(double red = 1, double green = 1, double blue = 1, double alpha = 1);
  // Each argument is a mask of source channels (1 red, 2 green, 4 blue, 8 alpha): the output channel
  // becomes their mean; a mask of 0 makes it 0.
  ColorMatrix& setChannels(int32_t red = 1, int32_t green = 2, int32_t blue = 4, int32_t alpha = 8);
  // Zeroes whole rows; nothing is multiplied.
  ColorMatrix& clearChannels(bool red = false, bool green = false, bool blue = false, bool alpha = false);
  ColorMatrix& threshold(double t, double factor = 256);
  ColorMatrix& thresholdAlpha(double t, double factor = 256);
  ColorMatrix& luminance2Alpha();
  ColorMatrix& averageRGB2Alpha();
  ColorMatrix& rgb2Alpha(double r, double g, double b);
  // Replace all twenty entries. The rotations use the cosine in all four places of their block.
  ColorMatrix& rotateRed(double degrees);
  ColorMatrix& rotateGreen(double degrees);
  ColorMatrix& rotateBlue(double degrees);
  ColorMatrix& shearRed(double green, double blue);
  ColorMatrix& shearGreen(double red, double blue);
  ColorMatrix& shearBlue(double red, double green);
  // Builds preHue and postHue once per matrix.
  void initHue();
  ColorMatrix& rotateHue(double degrees);
  ColorMatrix& applyColorDeficiency(ColorDeficiencyTypes kind);

  // The matrix applied to [x0, x1, x2, x3] (missing elements read as 0), offsets included, no
  // rounding; the results go to indices 0..3 (the array grows to 4 when shorter).
  std::vector<double>& transformVector(std::vector<double>& values) const;
  // The matrix applied to a colour in 0..255 units; each channel truncated and clamped to 0..255.
  // Source and destination may be the same value.
  ARGB& applyMatrix(const ARGB& source, ARGB& destination) const;
  std::vector<double>& toArray(std::vector<double>& out) const;
  // A colour-matrix display filter of the current entries (through this matrix's `matrix` array).
  std::shared_ptr<platform::ColorMatrixFilter> getFilter();

  // target := a times b (target must be neither); returns target.
  static ColorMatrix& mulMatrixMatrix(const ColorMatrix& a, const ColorMatrix& b, ColorMatrix& target);
  // target := (1 - amount) a + amount b, entry by entry; any of the three may be the same.
  static ColorMatrix& blendMatrixMatrix(const ColorMatrix& a, const ColorMatrix& b, ColorMatrix& target,
                                        double amount);

  Entries m{};
  std::vector<double> matrix;  // the array handed to filters by getFilter
  std::unique_ptr<ColorMatrix> preHue;
  std::unique_ptr<ColorMatrix> postHue;
  bool hueInitialized = false;
};

}  // namespace virelon::utils
