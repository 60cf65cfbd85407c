/*
 * Blends spans of premultiplied 32-bit pixels with alpha in the top byte, in integer arithmetic.
 * blendSpan picks a formula by mode; for the colour modes, loop applies it per pixel after scaling
 * the source by coverage. The separable modes supply just their overlap term, and separable adds
 * the parts where one layer shows alone and works out the alpha. Alpha and Erase scale the
 * destination directly and ignore the source's colour.
 */
#include "platform/render/Blend.h"

#include <algorithm>

#include "platform/render/PixelMath.h"

namespace platform::render {

namespace {

using px::div255;
using px::mul255;

inline uint32_t ch(uint32_t c, int shift) {
  return (c >> shift) & 0xFF;
}

// The separable blend: per channel  s(1-da) + d(1-sa) + mix(s, d, sa, da), with mix giving
// sa*da*B(Cs, Cd) in premultiplied terms (scaled by 255). Alpha: sa + da - sa*da.
template <class Mix>
inline uint32_t separable(uint32_t s, uint32_t d, Mix mix) {
  uint32_t sa = s >> 24, da = d >> 24;
  // With one side fully transparent the other comes back bit for bit, without rounding.
  if (sa == 0) return d;
  if (da == 0) return s;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    int sc = int(ch(s, shift)), dc = int(ch(d, shift));
    // The sum is on a 255*255 scale: multiplying opaque channels 200 and 100 gives 0 + 0 + 20000,
    // which div255 brings to 78.
    int v = sc * int(255 - da) + dc * int(255 - sa) + mix(sc, dc, int(sa), int(da));
    // Clamped while still signed: a negative sum made unsigned would turn huge and spill into
    // other channels.
    v = std::clamp(v, 0, 255 * 255);
    out |= div255(uint32_t(v)) << shift;
  }
  uint32_t a = sa + da - mul255(sa, da);
  // Keep the result a valid premultiplied colour.
  uint32_t r = std::min((out >> 16) & 0xFF, a), g = std::min((out >> 8) & 0xFF, a),
           b = std::min(out & 0xFF, a);
  return px::pack(a, r, g, b);
}

// Colour of a premultiplied channel, 0..255, given its alpha.
inline int straight(int c, int a) {
  // Rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128. The cap covers a
  // channel larger than its alpha.
  return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a);
}

// Which half of the formula applies depends on the straight colour, so both channels are divided
// by their alpha first.
inline int hardlightMix(int sc, int dc, int sa, int da) {
  // sa*da*B(Cs, Cd) with B = Cs <= 0.5 ? 2*Cs*Cd : 1 - 2(1-Cs)(1-Cd), all in 0..255.
  int cs = straight(sc, sa), cd = straight(dc, da);
  int b = cs <= 127 ? (2 * cs * cd + 127) / 255 : 255 - (2 * (255 - cs) * (255 - cd) + 127) / 255;
  // Dividing before multiplying by b keeps the term within 255*255, the scale separable expects.
  return (sa * da / 255) * b;
}

template <class F>
void loop(uint32_t* d, const uint32_t* s, const uint8_t* cov, int n, F f) {
  if (!cov) {
    for (int i = 0; i < n; ++i) d[i] = f(s[i], d[i]);
    return;
  }
  for (int i = 0; i < n; ++i) {
    uint32_t c = cov[i];
    if (c == 0) continue;
    // Colour and alpha shrink together, so the source stays premultiplied.
    uint32_t sv = c == 255 ? s[i] : px::scale255(s[i], c);
    d[i] = f(sv, d[i]);
  }
}

// Alpha is summed like the colours. The clamp per channel (200 + 100 gives 255) stops a carry into
// the next one.
uint32_t addPx(uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= std::min<uint32_t>(255, ch(s, shift) + ch(d, shift)) << shift;
  return out;
}

}  // namespace

void blendSpan(BlendMode mode, uint32_t* d, const uint32_t* s, const uint8_t* cov, int n) {
  switch (mode) {
    case BlendMode::Normal:
    case BlendMode::Layer:
    case BlendMode::Shader:
      if (!cov) {
        for (int i = 0; i < n; ++i) d[i] = px::over(s[i], d[i]);
      } else {
        loop(d, s, cov, n, px::over);
      }
      return;
    case BlendMode::Add:
      loop(d, s, cov, n, addPx);
      return;
    case BlendMode::Subtract:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        return separable(a, b, [](int sc, int dc, int sa, int da) { return std::max(0, dc * sa - sc * da); });
      });
      return;
    case BlendMode::Multiply:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        return separable(a, b, [](int sc, int dc, int, int) { return sc * dc; });
      });
      return;
    case BlendMode::Screen:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        return separable(a, b, [](int sc, int dc, int sa, int da) { return sc * da + dc * sa - sc * dc; });
      });
      return;
    case BlendMode::Lighten:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        // Multiplying each colour by the other's alpha puts both on the sa*da scale, so they
        // compare without a division.
        return separable(a, b, [](int sc, int dc, int sa, int da) { return std::max(sc * da, dc * sa); });
      });
      return;
    case BlendMode::Darken:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        return separable(a, b, [](int sc, int dc, int sa, int da) { return std::min(sc * da, dc * sa); });
      });
      return;
    case BlendMode::Difference:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        return separable(a, b, [](int sc, int dc, int sa, int da) {
          int x = sc * da, y = dc * sa;
          return x > y ? x - y : y - x;
        });
      });
      return;
    case BlendMode::Hardlight:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) { return separable(a, b, hardlightMix); });
      return;
    case BlendMode::Overlay:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        // Overlay is hard light with the layers exchanged: the destination's colour picks the
        // half.
        return separable(a, b, [](int sc, int dc, int sa, int da) { return hardlightMix(dc, sc, da, sa); });
      });
      return;
    case BlendMode::Invert:
      loop(d, s, cov, n, [](uint32_t a, uint32_t b) {
        // The source's colour plays no part in the overlap, just its alpha: under an opaque
        // source, an opaque 200 becomes 55.
        return separable(a, b, [](int, int dc, int sa, int da) { return sa * (da - dc); });
      });
      return;
    case BlendMode::Alpha:
      // Uncovered pixels stay; covered ones keep the source's share of their alpha.
      for (int i = 0; i < n; ++i) {
        uint32_t c = cov ? cov[i] : 255;
        if (c == 0) continue;
        uint32_t sa = s[i] >> 24;
        // Coverage fades the effect towards keeping the pixel: source alpha 0 at coverage 128
        // leaves a factor of 127, at 255 it clears the pixel.
        d[i] = px::scale255(d[i], 255 - mul255(255 - sa, c));
      }
      return;
    case BlendMode::Erase:
      for (int i = 0; i < n; ++i) {
        uint32_t c = cov ? cov[i] : 255;
        if (c == 0) continue;
        // The reverse of Alpha: an opaque source at full coverage clears the pixel, a transparent
        // one leaves the factor at 255.
        d[i] = px::scale255(d[i], 255 - mul255(s[i] >> 24, c));
      }
      return;
  }
}

}  // namespace platform::render
