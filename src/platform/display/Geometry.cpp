/*
 * Implements the arithmetic of points, rectangles and 2D affine matrices. The functions work on
 * plain doubles and keep no state between calls; degenerate input such as a zero length, an empty
 * overlap or a singular matrix has its own early exit. The conversion to integer rectangles
 * saturates instead of overflowing.
 */
#include <algorithm>
#include <cmath>

#include "core/Numbers.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {

using core::formatNumber;

double Point::length() const {
  return std::sqrt(x * x + y * y);
}

void Point::normalize(double thickness) {
  double len = length();
  // A zero vector has no direction; leaving it alone avoids dividing by zero.
  if (len == 0.0) return;
  double f = thickness / len;
  x *= f;
  y *= f;
}

double Point::distance(const Point& a, const Point& b) {
  return a.subtract(b).length();
}

// f weights a: f = 1 gives a, f = 0 gives b, and 0.25 lies a quarter of the way from b to a.
Point Point::interpolate(const Point& a, const Point& b, double f) {
  return {b.x + f * (a.x - b.x), b.y + f * (a.y - b.y)};
}

Point Point::polar(double len, double angle) {
  return {len * std::cos(angle), len * std::sin(angle)};
}

std::string Point::toString() const {
  return "(x=" + formatNumber(x) + ", y=" + formatNumber(y) + ")";
}

Rectangle Rectangle::intersection(const Rectangle& o) const {
  double l = std::max(x, o.x), t = std::max(y, o.y);
  double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
  // Rectangles that merely touch count as disjoint. The negated tests also send NaN edges to the
  // empty result.
  if (!(r > l) || !(b > t)) return {};
  return {l, t, r - l, b - t};
}

Rectangle Rectangle::unite(const Rectangle& o) const {
  // An empty rectangle adds nothing, so its position must not stretch the result.
  if (isEmpty()) return o;
  if (o.isEmpty()) return *this;
  double l = std::min(x, o.x), t = std::min(y, o.y);
  double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
  return {l, t, r - l, b - t};
}

std::string Rectangle::toString() const {
  return "(x=" + formatNumber(x) + ", y=" + formatNumber(y) + ", w=" + formatNumber(width) +
         ", h=" + formatNumber(height) + ")";
}

namespace {
// Casting a double outside the int range is undefined behaviour, hence the limits and the NaN
// case. Other values truncate toward zero: -1.5 becomes -1.
int saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 1e9) return 1000000000;
  if (v <= -1e9) return -1000000000;
  return static_cast<int>(v);
}
}  // namespace

IntRect toIntRect(const Rectangle& r) {
  return {saturate(r.x), saturate(r.y), saturate(r.width), saturate(r.height)};
}

// ---- Matrix ----

void Matrix::scale(double sx, double sy) {
  // The translation is scaled too, so the scaling acts after the transform already held.
  a *= sx;
  c *= sx;
  tx *= sx;
  b *= sy;
  d *= sy;
  ty *= sy;
}

void Matrix::rotate(double radians) {
  double cs = std::cos(radians), sn = std::sin(radians);
  concat(Matrix(cs, sn, -sn, cs, 0, 0));
}

bool Matrix::invert() {
  double det = a * d - b * c;
  if (det == 0.0 || !std::isfinite(det)) {
    *this = Matrix(0, 0, 0, 0, -tx, -ty);
    return false;
  }
  // All new values are computed before any field is overwritten, since each needs the old ones.
  // For scale 2 with tx = 10, na is 0.5 and ntx is -5, so 30 maps back to 10.
  double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
  double ntx = -(na * tx + nc * ty);
  double nty = -(nb * tx + nd * ty);
  a = na;
  b = nb;
  c = nc;
  d = nd;
  tx = ntx;
  ty = nty;
  return true;
}

// identity, rotate(rotation), scale(sx, sy), translate(ptx, pty).
void Matrix::createBox(double sx, double sy, double rotation, double ptx, double pty) {
  double cs = std::cos(rotation), sn = std::sin(rotation);
  a = cs * sx;
  b = sn * sy;
  c = -sn * sx;
  d = cs * sy;
  tx = ptx;
  ty = pty;
}

void Matrix::createGradientBox(double width, double height, double rotation, double ptx, double pty) {
  // The unit ramp square scaled to the box, rotated, centred in the box.
  createBox(width / kGradientSquare, height / kGradientSquare, rotation, ptx + width / 2, pty + height / 2);
}

std::string Matrix::toString() const {
  return "(a=" + formatNumber(a) + ", b=" + formatNumber(b) + ", c=" + formatNumber(c) +
         ", d=" + formatNumber(d) + ", tx=" + formatNumber(tx) + ", ty=" + formatNumber(ty) + ")";
}

}  // namespace platform
