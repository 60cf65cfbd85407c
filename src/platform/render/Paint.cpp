/*
 * Applies an item's filters and colour transform to colours, and samples gradients through a
 * table. ColorOp picks its mode once, when built, and apply runs that mode over premultiplied
 * pixels. gradientRamp puts its 256 entries through the same colour work up front, so an entry
 * found with gradientIndex needs none afterwards.
 */
#include "platform/render/Paint.h"

#include <cmath>

#include "platform/render/PixelMath.h"

namespace platform::render {

namespace {

uint32_t clampChannel(double v) {
  // Written as a negated test so that NaN also gives 0 and never reaches the integer conversion.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return uint32_t(v + 0.5);
}

uint32_t applyMatrix(const ColorMatrixFilter::Values& m, uint32_t c) {
  double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF, a = c >> 24;
  // The matrix rows run red, green, blue, alpha, while pack takes alpha first, so the last row is
  // computed first.
  return px::pack(clampChannel(m[15] * r + m[16] * g + m[17] * b + m[18] * a + m[19]),
                  clampChannel(m[0] * r + m[1] * g + m[2] * b + m[3] * a + m[4]),
                  clampChannel(m[5] * r + m[6] * g + m[7] * b + m[8] * a + m[9]),
                  clampChannel(m[10] * r + m[11] * g + m[12] * b + m[13] * a + m[14]));
}

}  // namespace

// The filter list is kept by pointer and must outlive this object. A list without a colour matrix
// counts as none, which leaves the cheaper modes open.
ColorOp::ColorOp(const ColorTransform& ct, const FilterList* filters) : ct_(ct), filters_(filters) {
  bool anyFilter = false;
  if (filters)
    for (const auto& f : *filters)
      if (dynamic_cast<const ColorMatrixFilter*>(f.get())) anyFilter = true;
  if (!anyFilter) filters_ = nullptr;
  if (filters_ || !ct.isAlphaOnly()) {
    mode_ = Mode::Full;
  } else if (ct.alphaMultiplier < 1) {
    mode_ = Mode::Alpha;
    alpha255_ = uint32_t(std::max(0.0, ct.alphaMultiplier) * 255 + 0.5);
  }
}

uint32_t ColorOp::applyStraight(uint32_t c) const {
  if (filters_)
    for (const auto& f : *filters_)
      if (const auto* cm = dynamic_cast<const ColorMatrixFilter*>(f.get())) c = applyMatrix(cm->matrix(), c);
  return ct_.apply(c);
}

void ColorOp::apply(uint32_t* p, int n) const {
  switch (mode_) {
    case Mode::None:
      return;
    case Mode::Alpha:
      for (int i = 0; i < n; ++i) p[i] = px::scale255(p[i], alpha255_);
      return;
    case Mode::Full: {
      // Neighbouring pixels often repeat: reuse the last result.
      uint32_t lastIn = 0, lastOut = px::premultiply(applyStraight(0));
      // The starting pair is the real result for pixel 0, so the cache is valid before the first
      // pixel is read.
      for (int i = 0; i < n; ++i) {
        if (p[i] != lastIn) {
          lastIn = p[i];
          lastOut = px::premultiply(applyStraight(px::unpremultiply(p[i])));
        }
        p[i] = lastOut;
      }
      return;
    }
  }
}

std::array<uint32_t, 256> gradientRamp(const FillStyle& fill, const ColorOp& op) {
  std::array<uint32_t, 256> ramp{};
  size_t n = fill.colors.size();
  if (n == 0) return ramp;
  auto stop = [&](size_t i) {
    return px::pack(clampChannel(fill.alphas[i] * 255), (fill.colors[i] >> 16) & 0xFF,
                    (fill.colors[i] >> 8) & 0xFF, fill.colors[i] & 0xFF);
  };
  size_t k = 0;
  for (int i = 0; i < 256; ++i) {
    while (k + 1 < n && fill.ratios[k + 1] < i) ++k;
    uint32_t c;
    if (i <= fill.ratios[0] || n == 1) {
      c = stop(0);
    } else if (i >= fill.ratios[n - 1]) {
      c = stop(n - 1);
    } else {
      // Here i lies below the last ratio, so k + 1 is a valid stop. With ratios 0 and 200, i = 50
      // gives f = 0.25.
      double r0 = fill.ratios[k], r1 = fill.ratios[k + 1];
      double f = r1 > r0 ? (i - r0) / (r1 - r0) : 1.0;
      uint32_t c0 = stop(k), c1 = stop(k + 1);
      c = 0;
      for (int s = 0; s < 32; s += 8) {
        double a = (c0 >> s) & 0xFF, b = (c1 >> s) & 0xFF;
        c |= clampChannel(a + (b - a) * f) << s;
      }
    }
    ramp[size_t(i)] = px::premultiply(op.applyStraight(c));
  }
  return ramp;
}

int gradientIndex(const FillStyle& fill, double gx, double gy) {
  // A linear gradient spans -819.2 to 819.2, so gx = 0 gives t = 0.5 and index 128. A radial one
  // starts at the centre.
  double t = fill.gradientType == GradientType::Linear ? (gx + 819.2) / 1638.4
                                                       : std::sqrt(gx * gx + gy * gy) / 819.2;
  if (!std::isfinite(t)) t = 0;
  switch (fill.spread) {
    case SpreadMethod::Pad:
      break;
    case SpreadMethod::Repeat:
      // floor also wraps negatives forward: -0.25 becomes 0.75.
      t -= std::floor(t);
      break;
    case SpreadMethod::Reflect: {
      // Reflection repeats every 2 and mirrors around 0, so both 1.25 and -1.25 give 0.75.
      t = std::fmod(std::abs(t), 2.0);
      if (t > 1) t = 2 - t;
      break;
    }
  }
  if (t <= 0) return 0;
  if (t >= 1) return 255;
  return int(t * 255 + 0.5);
}

}  // namespace platform::render
