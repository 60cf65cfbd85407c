#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {

// 2D affine transform  | a c tx |
//                      | b d ty |   x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
// The mutators (translate, scale, rotate, concat) append: the new operation is applied after
// the existing transform, so calls read in the order they take effect.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  // Side of the square a gradient box maps its unit ramp onto (-819.2 .. 819.2).
  static constexpr double kGradientSquare = 1638.4;

  Matrix() = default;
  Matrix(double pa, double pb, double pc, double pd, double ptx, double pty)
      : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

  void identity() { *this = Matrix(); }
  void setTo(double pa, double pb, double pc, double pd, double ptx, double pty) {
    *this = Matrix(pa, pb, pc, pd, ptx, pty);
  }
  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }
  void scale(double sx, double sy);
  void rotate(double radians);
  // this := this followed by m.
  void concat(const Matrix& m) {
    const double na = a * m.a + b * m.c, nb = a * m.b + b * m.d;
    const double nc = c * m.a + d * m.c, nd = c * m.b + d * m.d;
    const double ntx = tx * m.a + ty * m.c + m.tx, nty = tx * m.b + ty * m.d + m.ty;
    a = na, b = nb, c = nc, d = nd, tx = ntx, ty = nty;
  }
  // This transform followed by m, as a new value.
  Matrix then(const Matrix& m) const {
    Matrix r = *this;
    r.concat(m);
    return r;
  }
  // Inverts in place; a singular matrix becomes a zero matrix and false is returned.
  bool invert();
  Matrix inverted() const {
    Matrix m = *this;
    m.invert();
    return m;
  }
  void createBox(double sx, double sy, double rotation = 0, double ptx = 0, double pty = 0);
  void createGradientBox(double width, double height, double rotation = 0, double ptx = 0, double pty = 0);

  [[gnu::always_inline]] Point transformPoint(const Point& p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
  }
  Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // Bounding box of the transformed rectangle. Always inlined, as transformPoint: every item drawn
  // is bounded by it, and out of line it reads the matrix just worked out back from memory two
  // fields a load, which the processor cannot forward from the single stores that wrote them.
  [[gnu::always_inline]] Rectangle transformRect(const Rectangle& r) const {
    if (r.isEmpty()) return {};
    if (b == 0 && c == 0 && std::isfinite(r.right()) && std::isfinite(r.bottom())) {
      // Axis-aligned (most of what is drawn): two corners give the box, as all four would.
      const double x0 = a * r.x + tx, x1 = a * r.right() + tx, y0 = d * r.y + ty, y1 = d * r.bottom() + ty;
      const double l = std::min(x0, x1), t = std::min(y0, y1);
      return {l, t, std::max(x0, x1) - l, std::max(y0, y1) - t};
    }
    const Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.right(), r.y}),
                        transformPoint({r.x, r.bottom()}), transformPoint({r.right(), r.bottom()})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (const Point& q : p) {
      l = std::min(l, q.x);
      rr = std::max(rr, q.x);
      t = std::min(t, q.y);
      bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
  double determinant() const { return a * d - b * c; }
  bool isAxisAligned() const { return b == 0.0 && c == 0.0; }

  std::string toString() const;
  bool operator==(const Matrix&) const = default;
};

}  // namespace platform
