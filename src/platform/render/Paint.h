#pragma once

#include <array>
#include <cstdint>

#include "platform/display/ColorTransform.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"

namespace platform::render {

// The colour work an item applies to each of its premultiplied pixels before blending:
// its colour-matrix filters, then its colour transform. Chooses the cheapest exact form.
class ColorOp {
 public:
  ColorOp(const ColorTransform& ct, const FilterList* filters);
  bool isIdentity() const { return mode_ == Mode::None; }
  void apply(uint32_t* pixels, int n) const;
  // The same work on one unpremultiplied colour (solid paint, gradient stops).
  uint32_t applyStraight(uint32_t argb) const;

 private:
  enum class Mode { None, Alpha, Full };
  Mode mode_ = Mode::None;
  uint32_t alpha255_ = 255;
  ColorTransform ct_;
  const FilterList* filters_;
};

// 256 premultiplied colours along a gradient ramp, with the item's colour work already applied.
std::array<uint32_t, 256> gradientRamp(const FillStyle& fill, const ColorOp& op);

// Position along the ramp (0..255) of a point in gradient space.
int gradientIndex(const FillStyle& fill, double gx, double gy);

}  // namespace platform::render
