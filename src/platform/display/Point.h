#pragma once

#include <string>

namespace platform {

// A 2D point or vector in display coordinates (doubles, y grows downward).
struct Point {
  double x = 0.0;
  double y = 0.0;

  Point() = default;
  Point(double px, double py) : x(px), y(py) {}

  double length() const;
  // Scales the vector to the given length; a zero vector stays zero.
  void normalize(double thickness);
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  void setTo(double px, double py) {
    x = px;
    y = py;
  }
  Point add(const Point& o) const { return {x + o.x, y + o.y}; }
  Point subtract(const Point& o) const { return {x - o.x, y - o.y}; }
  static double distance(const Point& a, const Point& b);
  static Point interpolate(const Point& a, const Point& b, double f);
  static Point polar(double len, double angle);

  // "(x=1, y=2.5)": the one text form of points used in traces.
  std::string toString() const;

  bool operator==(const Point&) const = default;
};

}  // namespace platform
