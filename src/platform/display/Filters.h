#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/Object.h"

namespace platform {

// A display filter: an effect applied to the pixels an object draws. Only the colour-matrix
// filter exists today; the base keeps filter lists open to others. A filter is an object a
// script value can hold (scripts make filters and hand them to images and actors).
class BitmapFilter : public core::Object {
 public:
  virtual std::shared_ptr<BitmapFilter> clone() const = 0;
};

// 4x5 colour matrix, row-major rows R', G', B', A'; columns multiply R, G, B, A of the
// unpremultiplied colour and the fifth column is an offset in 0..255 units.
class ColorMatrixFilter final : public BitmapFilter {
 public:
  using Values = std::array<double, 20>;

  ColorMatrixFilter();  // identity
  // Copies the given values: later changes to the caller's array do not reach the filter.
  // Missing trailing values (fewer than 20) are taken from the identity.
  explicit ColorMatrixFilter(const std::vector<double>& values);
  explicit ColorMatrixFilter(const Values& values) : m_(values) {}

  const Values& matrix() const { return m_; }
  void setMatrix(const Values& v) { m_ = v; }
  std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<ColorMatrixFilter>(m_); }

 private:
  Values m_;
};

using FilterList = std::vector<std::shared_ptr<BitmapFilter>>;

}  // namespace platform
