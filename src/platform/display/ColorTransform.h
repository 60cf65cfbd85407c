#pragma once

#include <cstdint>

namespace platform {

// Per-channel multiplier and offset applied to unpremultiplied colour:
//   channel' = channel * multiplier + offset   (offsets in 0..255 units, result clamped).
struct ColorTransform {
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

  ColorTransform() = default;
  ColorTransform(double rm, double gm, double bm, double am, double ro = 0, double go = 0, double bo = 0,
                 double ao = 0)
      : redMultiplier(rm),
        greenMultiplier(gm),
        blueMultiplier(bm),
        alphaMultiplier(am),
        redOffset(ro),
        greenOffset(go),
        blueOffset(bo),
        alphaOffset(ao) {}

  // this := inner followed by this: the combined effect of applying `inner` first.
  void concat(const ColorTransform& inner) {
    // (x * im + io) * m + o  =  x * (im * m) + (io * m + o)
    redOffset += inner.redOffset * redMultiplier;
    greenOffset += inner.greenOffset * greenMultiplier;
    blueOffset += inner.blueOffset * blueMultiplier;
    alphaOffset += inner.alphaOffset * alphaMultiplier;
    redMultiplier *= inner.redMultiplier;
    greenMultiplier *= inner.greenMultiplier;
    blueMultiplier *= inner.blueMultiplier;
    alphaMultiplier *= inner.alphaMultiplier;
  }
  bool isIdentity() const;
  // True when only the alpha multiplier differs from identity.
  bool isAlphaOnly() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && !hasOffsets();
  }
  bool hasOffsets() const {
    return redOffset != 0 || greenOffset != 0 || blueOffset != 0 || alphaOffset != 0;
  }
  // Applies to one unpremultiplied 0xAARRGGBB colour.
  uint32_t apply(uint32_t argb) const;

  bool operator==(const ColorTransform&) const = default;
};

}  // namespace platform
