/*
 * Converts colours between floating-point channels, nominally 0..1, and packed 32-bit integers
 * with blue in the lowest byte. The object methods hold channels as doubles and round them only
 * when a byte or packed value is asked for, while the static helpers work directly on a packed
 * integer. Both go through the same few conversions: a byte is masked and scaled to a float, a
 * float is scaled and rounded to a byte, and shifts and masks place bytes in the result. Clamping
 * happens only in the static setters that take floats, so out-of-range channels survive in an
 * object and can reach its packed form. The class descriptions at the end list the fields and
 * methods offered by name.
 */
#include "virelon/utils/ColorValues.h"

#include "core/ClassInfo.h"
#include "core/Numbers.h"

namespace virelon::utils {

namespace colorbits {
// Exact comparison on purpose: every byte-to-float result depends on this constant, so a changed
// last digit stops the build.
static_assert(kInv255 == 0.00392156862745098);

// The mask wraps instead of clamping: 256 reads as 0 and -1 as 255.
double byteToFloat(int32_t v) { return (v & 255) * kInv255; }

// The half is added or subtracted by sign because the conversion truncates toward zero: for x =
// -1.2, subtracting gives -1.7 and then -1, whereas adding would give -0.7 and then 0. NaN fails
// both comparisons and gives 0.
int32_t floatToByte(double f) {
  const double x = f * 255;
  if (x > 0) return core::toInt32(x + 0.5);
  if (x < 0) return core::toInt32(x - 0.5);
  return 0;
}

// NaN passes both tests unchanged and ends as 0 in floatToByte.
int32_t floatToByteClamped(double f) {
  if (f < 0) f = 0;
  if (f > 1) f = 1;
  return floatToByte(f);
}
}  // namespace colorbits

namespace {
using colorbits::byteToFloat;
using colorbits::floatToByte;
using colorbits::floatToByteClamped;

// Bit operations in unsigned arithmetic, so that shifting any int32 (negative or past bit 31) is
// defined and keeps the low 32 bits.
constexpr uint32_t u(int32_t v) { return static_cast<uint32_t>(v); }
// Values with the top bit set come out negative, so a packed colour with alpha 128 or more is a
// negative int32_t.
constexpr int32_t s(uint32_t v) { return static_cast<int32_t>(v); }
// Clears the byte at shift, then inserts the low 8 bits of the new one: c = 0x112233, shift 8,
// byte 0x1FF goes through 0x110033 to 0x11FF33. The shift must stay below 32, and the other three
// bytes are kept.
int32_t replaceByte(int32_t c, int shift, int32_t byte) {
  return s((u(c) & ~(0xFFu << shift)) | ((u(byte) & 0xFFu) << shift));
}
// Nothing is masked, so a channel above 255 spills into its neighbour: g = 383 (0x17F) alone gives
// 0x017F00, which sets the lowest bit of red. Callers that need separate bytes mask or clamp
// first, as setRGBi and setRGBf do.
int32_t pack24(int32_t r, int32_t g, int32_t b) { return s((u(r) << 16) | (u(g) << 8) | u(b)); }
}  // namespace

// ---- RGB ----

void RGB::set(double red, double green, double blue) {
  r = red;
  g = green;
  b = blue;
}
void RGB::set24(int32_t red, int32_t green, int32_t blue) {
  r = byteToFloat(red);
  g = byteToFloat(green);
  b = byteToFloat(blue);
}
int32_t RGB::getR8() const { return floatToByte(r); }
int32_t RGB::getG8() const { return floatToByte(g); }
int32_t RGB::getB8() const { return floatToByte(b); }
int32_t RGB::get24() const { return pack24(getR8(), getG8(), getB8()); }
void RGB::lerp(const RGB& target, RGB& out, double t) const {
  const RGB from = *this;  // out may be this value
  // t is not limited: 0.2 toward 0.6 gives 0.3 at t = 0.25, and values outside 0..1 extrapolate.
  // The output may also be the target, as each target channel is read before that output channel
  // is written.
  out.r = (target.r - from.r) * t + from.r;
  out.g = (target.g - from.g) * t + from.g;
  out.b = (target.b - from.b) * t + from.b;
}
RGB& RGB::copy(RGB& destination) const {
  destination.set(r, g, b);
  return destination;
}

int32_t RGB::getR(int32_t c) { return (c >> 16) & 255; }
int32_t RGB::getG(int32_t c) { return (c >> 8) & 255; }
int32_t RGB::getB(int32_t c) { return c & 255; }
double RGB::getRf(int32_t c) { return byteToFloat(getR(c)); }
double RGB::getGf(int32_t c) { return byteToFloat(getG(c)); }
double RGB::getBf(int32_t c) { return byteToFloat(getB(c)); }
int32_t RGB::setR(int32_t c, int32_t v) { return replaceByte(c, 16, v); }
int32_t RGB::setG(int32_t c, int32_t v) { return replaceByte(c, 8, v); }
int32_t RGB::setB(int32_t c, int32_t v) { return replaceByte(c, 0, v); }
int32_t RGB::setRf(int32_t c, double f) { return replaceByte(c, 16, floatToByteClamped(f)); }
int32_t RGB::setGf(int32_t c, double f) { return replaceByte(c, 8, floatToByteClamped(f)); }
int32_t RGB::setBf(int32_t c, double f) { return replaceByte(c, 0, floatToByteClamped(f)); }
int32_t RGB::setRGBi(int32_t r, int32_t g, int32_t b) { return pack24(r & 255, g & 255, b & 255); }
int32_t RGB::setRGBf(double r, double g, double b) {
  return pack24(floatToByteClamped(r), floatToByteClamped(g), floatToByteClamped(b));
}

// ---- ARGB ----

void ARGB::set(double alpha, double red, double green, double blue) {
  a = alpha;
  r = red;
  g = green;
  b = blue;
}
void ARGB::set24(int32_t red, int32_t green, int32_t blue) {
  r = byteToFloat(red);
  g = byteToFloat(green);
  b = byteToFloat(blue);
}
void ARGB::set32(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
  a = byteToFloat(alpha);
  set24(red, green, blue);
}
int32_t ARGB::getA8() const { return floatToByte(a); }
int32_t ARGB::getR8() const { return floatToByte(r); }
int32_t ARGB::getG8() const { return floatToByte(g); }
int32_t ARGB::getB8() const { return floatToByte(b); }
int32_t ARGB::get24() const { return pack24(getR8(), getG8(), getB8()); }
// Bits of alpha above its byte are shifted out, so an alpha of 1.5 becomes 383 and leaves 0x7F.
int32_t ARGB::get32() const { return s((u(getA8()) << 24) | u(get24())); }
void ARGB::lerp(const ARGB& target, double t, ARGB& out) const {
  const ARGB from = *this;
  out.a = (target.a - from.a) * t + from.a;
  out.r = (target.r - from.r) * t + from.r;
  out.g = (target.g - from.g) * t + from.g;
  out.b = (target.b - from.b) * t + from.b;
}
ARGB& ARGB::copy(ARGB& destination) const {
  destination.set(a, r, g, b);
  return destination;
}

// The shift is unsigned so that the sign bit is not smeared: 0xFF000000 gives 255, not -1.
int32_t ARGB::getA(int32_t c) { return s(u(c) >> 24); }
int32_t ARGB::getR(int32_t c) { return (c >> 16) & 255; }
int32_t ARGB::getG(int32_t c) { return (c >> 8) & 255; }
int32_t ARGB::getB(int32_t c) { return c & 255; }
double ARGB::getAf(int32_t c) { return byteToFloat(getA(c)); }
double ARGB::getRf(int32_t c) { return byteToFloat(getR(c)); }
double ARGB::getGf(int32_t c) { return byteToFloat(getG(c)); }
double ARGB::getBf(int32_t c) { return byteToFloat(getB(c)); }
int32_t ARGB::setA(int32_t c, int32_t v) { return replaceByte(c, 24, v); }
int32_t ARGB::setR(int32_t c, int32_t v) { return replaceByte(c, 16, v); }
int32_t ARGB::setG(int32_t c, int32_t v) { return s((u(c) & 0xFFFF00FFu) | (u(v) << 8)); }
int32_t ARGB::setB(int32_t c, int32_t v) { return s((u(c) & 0xFFFFFF00u) | u(v)); }
int32_t ARGB::setAf(int32_t c, double f) { return s((u(floatToByteClamped(f)) << 24) | (u(c) & 0x00FFFFFFu)); }
int32_t ARGB::setRf(int32_t c, double f) { return replaceByte(c, 16, floatToByteClamped(f)); }
int32_t ARGB::setGf(int32_t c, double f) { return replaceByte(c, 8, floatToByteClamped(f)); }
int32_t ARGB::setBf(int32_t c, double f) { return replaceByte(c, 0, floatToByteClamped(f)); }
// Masking wraps an integer channel, so 256 becomes 0; setARGBf clamps beforehand, so 1.2 becomes
// 255 and the masks change nothing.
int32_t ARGB::setARGBi(int32_t a, int32_t r, int32_t g, int32_t b) {
  return s((u(a & 255) << 24) | u(pack24(r & 255, g & 255, b & 255)));
}
int32_t ARGB::setARGBf(double a, double r, double g, double b) {
  return setARGBi(floatToByteClamped(a), floatToByteClamped(r), floatToByteClamped(g), floatToByteClamped(b));
}
int32_t ARGB::getRGB(int32_t c) { return c & 0x00FFFFFF; }
int32_t ARGB::setRGB(int32_t c, int32_t r, int32_t g, int32_t b) {
  return s((u(c) & 0xFF000000u) | u(pack24(r, g, b)));
}
// Calling get32 on the result gives c back, because rounding absorbs the tiny error of the scaling
// by 1/255.
ARGB ARGB::toARGB(int32_t c) {
  ARGB out;
  out.set32(getA(c), getR(c), getG(c), getB(c));
  return out;
}

const core::ClassInfo& RGB::staticClassInfo() {
  // Built on the first call and shared afterwards; the language makes this initialization happen
  // once even with several threads. The static helpers, lerp and copy are not listed.
  static const core::ClassInfo info = core::ClassBuilder<RGB>("virelon.utils.RGB")
                                          .field("r", &RGB::r)
                                          .field("g", &RGB::g)
                                          .field("b", &RGB::b)
                                          .method("set", &RGB::set)
                                          .method("set24", &RGB::set24)
                                          .method("getR8", &RGB::getR8)
                                          .method("getG8", &RGB::getG8)
                                          .method("getB8", &RGB::getB8)
                                          .method("get24", &RGB::get24)
                                          .factory()
                                          .build();
  return info;
}

const core::ClassInfo& ARGB::staticClassInfo() {
  static const core::ClassInfo info = core::ClassBuilder<ARGB>("virelon.utils.ARGB")
                                          .field("a", &ARGB::a)
                                          .field("r", &ARGB::r)
                                          .field("g", &ARGB::g)
                                          .field("b", &ARGB::b)
                                          .method("set", &ARGB::set)
                                          .method("set24", &ARGB::set24)
                                          .method("set32", &ARGB::set32)
                                          .method("getA8", &ARGB::getA8)
                                          .method("getR8", &ARGB::getR8)
                                          .method("getG8", &ARGB::getG8)
                                          .method("getB8", &ARGB::getB8)
                                          .method("get24", &ARGB::get24)
                                          .method("get32", &ARGB::get32)
                                          .factory()
                                          .build();
  return info;
}

}  // namespace virelon::utils
