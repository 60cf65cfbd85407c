#pragma once

#include <algorithm>
#include <string>

#include "platform/display/Point.h"

namespace platform {

// An axis-aligned rectangle (x, y, width, height as doubles). Width or height <= 0 is empty.
struct Rectangle {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;

  Rectangle() = default;
  Rectangle(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool isEmpty() const { return !(width > 0.0) || !(height > 0.0); }
  void setTo(double px, double py, double w, double h) {
    x = px;
    y = py;
    width = w;
    height = h;
  }
  void setEmpty() { x = y = width = height = 0.0; }
  bool contains(double px, double py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
  bool intersects(const Rectangle& o) const { return !intersection(o).isEmpty(); }
  Rectangle intersection(const Rectangle& o) const;
  // The smallest rectangle holding both; an empty operand is ignored.
  Rectangle unite(const Rectangle& o) const;
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  void inflate(double dx, double dy) {
    x -= dx;
    y -= dy;
    width += 2 * dx;
    height += 2 * dy;
  }

  std::string toString() const;
  bool operator==(const Rectangle&) const = default;
};

// Integer pixel rectangle used by image operations and the rasteriser.
struct IntRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  int right() const { return x + width; }
  int bottom() const { return y + height; }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  IntRect intersection(const IntRect& o) const {
    const int l = std::max(x, o.x), t = std::max(y, o.y);
    const int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    if (r <= l || b <= t) return {};
    return {l, t, r - l, b - t};
  }
  bool operator==(const IntRect&) const = default;
};

// Pixel rectangle of a Rectangle: each edge truncated toward zero (as image operations
// treat their rectangle arguments), saturating far outside the int range.
IntRect toIntRect(const Rectangle& r);

}  // namespace platform
