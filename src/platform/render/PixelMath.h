#pragma once

// Integer pixel arithmetic shared by image operations and the software renderer. Colours are
// 0xAARRGGBB; "premultiplied" means each colour channel is already multiplied by alpha / 255.
// Everything here is exact integer arithmetic, so results do not depend on compiler or flags.

#include <cstdint>

namespace platform::px {

// round(a * b / 255) for a, b in 0..255 (exact for every pair).
inline uint32_t mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// round(v / 255) for v in 0..255*255.
inline uint32_t div255(uint32_t v) {
  uint32_t t = v + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t alphaOf(uint32_t c) {
  return c >> 24;
}

inline uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

inline uint32_t premultiply(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  return pack(a, mul255((c >> 16) & 0xFF, a), mul255((c >> 8) & 0xFF, a), mul255(c & 0xFF, a));
}

inline uint32_t unpremultiplyChannel(uint32_t v, uint32_t a) {
  uint32_t r = (v * 255 + a / 2) / a;
  return r > 255 ? 255 : r;
}

inline uint32_t unpremultiply(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  return pack(a, unpremultiplyChannel((c >> 16) & 0xFF, a), unpremultiplyChannel((c >> 8) & 0xFF, a),
              unpremultiplyChannel(c & 0xFF, a));
}

// Scales all four channels of a premultiplied colour by f in 0..256 (256 = unchanged).
inline uint32_t scale256(uint32_t c, uint32_t f) {
  uint32_t rb = ((c & 0x00FF00FFu) * f >> 8) & 0x00FF00FFu;
  uint32_t ag = (((c >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return ag | rb;
}

// Scales all four channels by k / 255 (k in 0..255), each rounded exactly.
inline uint32_t scale255(uint32_t c, uint32_t k) {
  uint32_t rb = (c & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((c >> 8) & 0x00FF00FFu) * k + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return ag | rb;
}

// Premultiplied source over premultiplied destination.
inline uint32_t over(uint32_t s, uint32_t d) {
  uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0) return d;
  uint32_t k = 255 - sa;
  uint32_t rb = (d & 0x00FF00FFu) * k + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ag = ((d >> 8) & 0x00FF00FFu) * k + 0x00800080u;
  ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return s + (ag | rb);
}

// Unpremultiplied source over unpremultiplied destination, unpremultiplied result.
inline uint32_t overStraight(uint32_t s, uint32_t d) {
  uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0) return d;
  return unpremultiply(over(premultiply(s), premultiply(d)));
}

}  // namespace platform::px
