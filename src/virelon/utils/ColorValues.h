#pragma once

// Colours as separate floating-point channels (RGB, ARGB; nominally 0..1 each) and the packed
// integer forms 0xRRGGBB and 0xAARRGGBB, with static helpers that read and replace one channel of a
// packed colour. No setter clamps a channel; only the operations named "clamped" below do.
//
// Conversions: byte to float is (v & 255) * (1/255); float to byte multiplies by 255, moves half
// away from zero and truncates, without clamping or masking (a channel of 1.5 gives 383).

#include <cstdint>

#include "core/Object.h"

namespace virelon::utils {

class RGB : public core::Object {
  CORE_REFLECTED_CLASS()
  static constexpr int32_t BLACK = 0x000000, WHITE = 0xFFFFFF, RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF,
                           CYAN = 0x00FFFF, MAGENTA = 0xFF00FF, YELLOW = 0xFFFF00;

  explicit RGB(double r = 0, double g = 0, double b = 0) : r(r), g(g), b(b) {}
  RGB(const RGB&) = default;
  RGB& operator=(const RGB&) = default;

  void set(double red, double green, double blue);
  void set24(int32_t red, int32_t green, int32_t blue);  // bytes, low 8 bits each
  int32_t getR8() const;
  int32_t getG8() const;
  int32_t getB8() const;
  int32_t get24() const;  // the three bytes combined without masking
  // out = this + (target - this) * t, channel by channel.
  void lerp(const RGB& target, RGB& out, double t) const;
  RGB& copy(RGB& destination) const;

  static int32_t getR(int32_t c);
  static int32_t getG(int32_t c);
  static int32_t getB(int32_t c);
  static double getRf(int32_t c);
  static double getGf(int32_t c);
  static double getBf(int32_t c);
  static int32_t setR(int32_t c, int32_t v);  // v masked to 8 bits
  static int32_t setG(int32_t c, int32_t v);
  static int32_t setB(int32_t c, int32_t v);
  static int32_t setRf(int32_t c, double f);  // clamped float to byte
  static int32_t setGf(int32_t c, double f);
  static int32_t setBf(int32_t c, double f);
  static int32_t setRGBi(int32_t r, int32_t g, int32_t b);
  static int32_t setRGBf(double r, double g, double b);

  double r, g, b;
};

class ARGB : public core::Object {
  CORE_REFLECTED_CLASS()
  static constexpr int32_t BLACK = static_cast<int32_t>(0xFF000000u), WHITE = static_cast<int32_t>(0xFFFFFFFFu),
                           RED = static_cast<int32_t>(0xFFFF0000u), GREEN = static_cast<int32_t>(0xFF00FF00u),
                           BLUE = static_cast<int32_t>(0xFF0000FFu), CYAN = static_cast<int32_t>(0xFF00FFFFu),
                           MAGENTA = static_cast<int32_t>(0xFFFF00FFu), YELLOW = static_cast<int32_t>(0xFFFFFF00u);

  explicit ARGB(double a = 0, double r = 0, double g = 0, double b = 0) : a(a), r(r), g(g), b(b) {}
  ARGB(const ARGB&) = default;
  ARGB& operator=(const ARGB&) = default;

  void set(double alpha, double red, double green, double blue);
  void set24(int32_t red, int32_t green, int32_t blue);  // alpha stays
  void set32(int32_t alpha, int32_t red, int32_t green, int32_t blue);
  int32_t getA8() const;
  int32_t getR8() const;
  int32_t getG8() const;
  int32_t getB8() const;
  int32_t get24() const;
  int32_t get32() const;
  // Note the order: the fraction before the output, unlike RGB::lerp.
  void lerp(const ARGB& target, double t, ARGB& out) const;
  ARGB& copy(ARGB& destination) const;

  static int32_t getA(int32_t c);  // 0..255 (unsigned shift)
  static int32_t getR(int32_t c);
  static int32_t getG(int32_t c);
  static int32_t getB(int32_t c);
  static double getAf(int32_t c);
  static double getRf(int32_t c);
  static double getGf(int32_t c);
  static double getBf(int32_t c);
  static int32_t setA(int32_t c, int32_t v);  // v masked
  static int32_t setR(int32_t c, int32_t v);  // v masked
  static int32_t setG(int32_t c, int32_t v);  // v NOT masked: its higher bits reach the colour
  static int32_t setB(int32_t c, int32_t v);  // v NOT masked
  static int32_t setAf(int32_t c, double f);
  static int32_t setRf(int32_t c, double f);
  static int32_t setGf(int32_t c, double f);
  static int32_t setBf(int32_t c, double f);
  static int32_t setARGBi(int32_t a, int32_t r, int32_t g, int32_t b);
  static int32_t setARGBf(double a, double r, double g, double b);
  static int32_t getRGB(int32_t c);
  static int32_t setRGB(int32_t c, int32_t r, int32_t g, int32_t b);  // r, g, b not masked
  static ARGB toARGB(int32_t c);

  double a, r, g, b;
};

namespace colorbits {
constexpr double kInv255 = 1.0 / 255;  // 0.00392156862745098
double byteToFloat(int32_t v);
int32_t floatToByte(double f);         // plain: no clamp, no mask
int32_t floatToByteClamped(double f);  // f clamped to 0..1 first
}  // namespace colorbits

}  // namespace virelon::utils
