/*
 * Turns paths into device-space polylines and stroke polygons, and recognises the simple cases
 * that fall on a pixel grid. flattenPath produces the polylines that strokePolygons widens.
 * axisRect does the shape test on which alignedRect builds, and wholePixelRepeat yields the origin
 * that forEachRepeat expects. The functions share no state; results come back by value, through
 * out parameters or through a callback.
 */
#include "platform/render/PathGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform::render {

namespace {

constexpr double kTolerance = 0.2;  // device pixels

double len(const Point& p) {
  return std::sqrt(p.x * p.x + p.y * p.y);
}

// Splitting a curve into n equal parts divides its deviation by n squared, hence the square root.
// A deviation of 1 pixel gives sqrt(5) = 2.24, so 3 segments. Zero and NaN give 1, and the cap of
// 256 bounds the work for huge curves.
int segmentsFor(double deviation) {
  if (!(deviation > 0)) return 1;
  double n = std::ceil(std::sqrt(deviation / kTolerance));
  return int(std::clamp(n, 1.0, 256.0));
}

// Sums twice the signed area and reverses the points when it is negative. A polygon of zero area
// keeps its order.
void orientPositive(std::vector<Point>& poly) {
  double area = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  if (area < 0) std::reverse(poly.begin(), poly.end());
}

// Points follow increasing angle, so the winding is already positive, and strokePolygons can add a
// dot without orienting it. The count grows with the radius: r = 10 gives 25 points.
std::vector<Point> disc(const Point& c, double r) {
  int n = std::clamp(int(std::ceil(r * 2.5)), 8, 128);
  std::vector<Point> p;
  p.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    double t = 2 * M_PI * i / n;
    p.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return p;
}

}  // namespace

// The index pi advances through the points beside the verbs: one for Move or Line, two for Quad,
// three for Cubic, none for Close. The path must supply that many. Control points are transformed
// before flattening, so the tolerance holds in device pixels whatever the scale.
std::vector<Polyline> flattenPath(const GraphicsPath& path, const Matrix& m) {
  std::vector<Polyline> out;
  size_t pi = 0;
  Point pen;
  // Lets a path that draws before any Move start a polyline at the initial pen position.
  auto current = [&]() -> Polyline& {
    if (out.empty()) out.push_back({{pen}, false});
    return out.back();
  };
  using Verb = GraphicsPath::Verb;
  for (Verb v : path.verbs) {
    switch (v) {
      case Verb::Move:
        pen = m.transformPoint(path.points[pi++]);
        // A move that drew nothing leaves no point behind: only a line (even of length zero)
        // makes a dot where round or square caps show.
        if (!out.empty() && out.back().points.size() == 1 && !out.back().closed) out.pop_back();
        out.push_back({{pen}, false});
        break;
      case Verb::Line:
        pen = m.transformPoint(path.points[pi++]);
        current().points.push_back(pen);
        break;
      case Verb::Quad: {
        Point p0 = pen, p1 = m.transformPoint(path.points[pi]), p2 = m.transformPoint(path.points[pi + 1]);
        pi += 2;
        Point dd{p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y};
        // A quadratic strays from its chord by at most a quarter of this second difference. Points
        // (0,0), (8,8), (16,0) give a length of 16, a deviation of 4 and 5 segments.
        int n = segmentsFor(len(dd) / 4);
        Polyline& pl = current();
        // Starts at 1 because the pen position is already the polyline's last point; the last step
        // has t = 1 and lands on p2.
        for (int i = 1; i <= n; ++i) {
          double t = double(i) / n, u = 1 - t;
          pl.points.push_back({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                               u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
        }
        pen = p2;
        break;
      }
      case Verb::Cubic: {
        Point p0 = pen, p1 = m.transformPoint(path.points[pi]), p2 = m.transformPoint(path.points[pi + 1]),
              p3 = m.transformPoint(path.points[pi + 2]);
        pi += 3;
        Point d1{p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y};
        Point d2{p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y};
        // Three quarters of the larger second difference is an upper bound on how far a cubic
        // strays from its chord.
        int n = segmentsFor(std::max(len(d1), len(d2)) * 0.75);
        Polyline& pl = current();
        for (int i = 1; i <= n; ++i) {
          double t = double(i) / n, u = 1 - t;
          double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
          pl.points.push_back(
              {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
        }
        pen = p3;
        break;
      }
      case Verb::Close:
        if (!out.empty()) {
          out.back().closed = true;
          // Each polyline is created with one point, so front() exists. Drawing resumes from the
          // start of the closed shape.
          pen = out.back().points.front();
        }
        break;
    }
  }
  // The same rule for a trailing Move. A Move followed by Close is kept, as a single closed point.
  if (!out.empty() && out.back().points.size() == 1 && !out.back().closed) out.pop_back();
  return out;
}

std::vector<std::vector<Point>> strokePolygons(const std::vector<Polyline>& lines, double width,
                                               CapsStyle caps, JointStyle joints) {
  std::vector<std::vector<Point>> out;
  double h = width / 2;
  for (const Polyline& line : lines) {
    // Drop repeated points: they have no direction.
    std::vector<Point> p;
    for (const Point& q : line.points)
      if (p.empty() || q != p.back()) p.push_back(q);
    // An explicit return to the start would make the closing segment zero long, and the division
    // by its length below would fail. One pop is enough, since neighbours already differ.
    if (line.closed && p.size() > 1 && p.front() == p.back()) p.pop_back();
    if (p.size() == 1) {
      // A dot: round and square caps still show it.
      if (caps == CapsStyle::Round)
        out.push_back(disc(p[0], h));
      else if (caps == CapsStyle::Square)
        out.push_back({{p[0].x - h, p[0].y - h},
                       {p[0].x + h, p[0].y - h},
                       {p[0].x + h, p[0].y + h},
                       {p[0].x - h, p[0].y + h}});
      continue;
    }
    if (p.size() < 2) continue;
    size_t n = p.size();
    // A closed line has one more segment, from the last point back to the first.
    size_t segs = line.closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
      Point a = p[i], b = p[(i + 1) % n];
      Point d{b.x - a.x, b.y - a.y};
      double l = len(d);
      // The direction turned a quarter and scaled to half the width. From (0,0) to (10,0) at width
      // 4 it is (0,2), so the quad spans y = -2 to 2.
      Point nrm{-d.y / l * h, d.x / l * h};
      if (!line.closed && caps == CapsStyle::Square) {
        Point ext{d.x / l * h, d.y / l * h};
        // Only the outer ends of the whole line grow; a line of one segment grows at both.
        if (i == 0) a = {a.x - ext.x, a.y - ext.y};
        if (i + 1 == segs) b = {b.x + ext.x, b.y + ext.y};
      }
      std::vector<Point> quad{{a.x + nrm.x, a.y + nrm.y},
                              {b.x + nrm.x, b.y + nrm.y},
                              {b.x - nrm.x, b.y - nrm.y},
                              {a.x - nrm.x, a.y - nrm.y}};
      orientPositive(quad);
      out.push_back(std::move(quad));
    }
    // Joins. Miter and bevel joins are drawn round as well: the difference stays within the
    // corner's half width.
    (void)joints;
    // An open line has joins at its inner points only, a closed one at every point.
    size_t firstJoin = line.closed ? 0 : 1, lastJoin = line.closed ? n : n - 1;
    for (size_t i = firstJoin; i < lastJoin; ++i) {
      const Point& prev = p[(i + n - 1) % n];
      const Point& cur = p[i];
      const Point& nxt = p[(i + 1) % n];
      Point d1{cur.x - prev.x, cur.y - prev.y}, d2{nxt.x - cur.x, nxt.y - cur.y};
      // The angle from atan2 times h approximates the width of the outer gap. With h = 5, a turn
      // of 0.01 radians leaves 0.05 pixels and is skipped, while a right angle gets a disc.
      double cross = d1.x * d2.y - d1.y * d2.x, dot = d1.x * d2.x + d1.y * d2.y;
      // Nearly straight joins leave no visible gap.
      if (std::abs(std::atan2(cross, dot)) * h < 0.1) continue;
      auto d = disc(cur, h);
      orientPositive(d);
      out.push_back(std::move(d));
    }
    if (!line.closed && caps == CapsStyle::Round) {
      for (const Point* e : {&p.front(), &p.back()}) {
        auto d = disc(*e, h);
        orientPositive(d);
        out.push_back(std::move(d));
      }
    }
  }
  return out;
}

namespace {
// False for NaN and infinity too, because the comparison then fails.
bool integral(double v) { return std::abs(v - std::round(v)) < 1e-9; }
}  // namespace

// Accepts a Move and three lines, or four when the last returns exactly to the start, with an
// optional final Close. Rectangles of zero width or height pass. The result is written only on
// success.
bool axisRect(const GraphicsPath& path, const Matrix& m, Rectangle& out) {
  if (!m.isAxisAligned()) return false;
  const auto& v = path.verbs;
  const auto& p = path.points;
  using Verb = GraphicsPath::Verb;
  if (v.size() < 4 || v[0] != Verb::Move) return false;
  size_t lines = 0;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] == Verb::Line)
      ++lines;
    else if (!(v[i] == Verb::Close && i + 1 == v.size()))
      return false;
  }
  if ((lines != 3 && lines != 4) || p.size() != lines + 1) return false;
  if (lines == 4 && p[4] != p[0]) return false;
  Point q[4];
  for (int i = 0; i < 4; ++i) q[i] = m.transformPoint(p[size_t(i)]);
  // Edges alternate horizontal and vertical.
  bool firstHorizontal = q[0].y == q[1].y;
  // Corners are compared exactly: edges 0 and 2 must run the same way as each other, and 1 and 3
  // the other way.
  for (int i = 0; i < 4; ++i) {
    const Point &a = q[i], &b = q[(i + 1) % 4];
    bool horizontal = (i % 2 == 0) == firstHorizontal;
    if (horizontal ? a.y != b.y : a.x != b.x) return false;
  }
  double l = std::min({q[0].x, q[1].x, q[2].x, q[3].x}), r = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
  double t = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), b = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
  // Also refuses NaN. The limit lets callers convert edges and sizes to int without overflow.
  if (!(std::abs(l) <= 1e8 && std::abs(r) <= 1e8 && std::abs(t) <= 1e8 && std::abs(b) <= 1e8)) return false;
  out = {l, t, r - l, b - t};
  return true;
}

IntRect wholePixelsInside(const Rectangle& r) {
  // The slack keeps a pixel whose edge misses a whole number by rounding noise. Edges at 1.25 and
  // 4.75 give 2 and 4, so pixels 2 and 3.
  const double l = std::ceil(r.x - 1e-9), t = std::ceil(r.y - 1e-9);
  const double rt = std::floor(r.right() + 1e-9), b = std::floor(r.bottom() + 1e-9);
  if (!(rt > l && b > t)) return {};
  return {int(l), int(t), int(rt - l), int(b - t)};
}

// An inner rectangle reaching outside outer would give negative sizes. For outer (0,0,10,10) and
// inner (2,3,4,5) the areas are 30, 20, 10 and 20, which is 100 less the inner 20.
std::array<IntRect, 4> framing(const IntRect& outer, const IntRect& inner) {
  return {IntRect{outer.x, outer.y, outer.width, inner.y - outer.y},
          IntRect{outer.x, inner.bottom(), outer.width, outer.bottom() - inner.bottom()},
          IntRect{outer.x, inner.y, inner.x - outer.x, inner.height},
          IntRect{inner.right(), inner.y, outer.right() - inner.right(), inner.height}};
}

bool alignedRect(const GraphicsPath& path, const Matrix& m, IntRect& out) {
  Rectangle r;
  if (!axisRect(path, m, r)) return false;
  if (!integral(r.x) || !integral(r.y) || !integral(r.right()) || !integral(r.bottom())) return false;
  const double l = std::round(r.x), t = std::round(r.y);
  // The size comes from the rounded edges, so the far edges land exactly on their whole pixels.
  out = {int(std::lround(l)), int(std::lround(t)), int(std::lround(std::round(r.right()) - l)),
         int(std::lround(std::round(r.bottom()) - t))};
  return true;
}

bool wholePixelRepeat(const FillStyle& fill, const Matrix& m, int64_t& ox, int64_t& oy) {
  if (fill.kind != FillStyle::Kind::Bitmap || !fill.repeat) return false;
  Matrix t = fill.matrix.then(m);
  // Scale and skew must match exactly, since a tiny error would add up across many pixels; only
  // the offset has a tolerance.
  if (t.a != 1 || t.d != 1 || t.b != 0 || t.c != 0 || !integral(t.tx) || !integral(t.ty)) return false;
  // Keeps the offsets well inside int64_t, including when forEachRepeat subtracts them.
  if (std::abs(t.tx) > 1e12 || std::abs(t.ty) > 1e12) return false;
  ox = std::llround(t.tx);
  oy = std::llround(t.ty);
  return true;
}

void forEachRepeat(const IntRect& r, int64_t ox, int64_t oy, int width, int height,
                   const std::function<void(const IntRect& piece, int u, int v)>& fn) {
  if (width <= 0 || height <= 0) return;
  // The % operator keeps the sign of a negative k, so the second step is needed: -3 with n = 10
  // gives 7.
  auto wrap = [](int64_t k, int n) { return int(((k % n) + n) % n); };
  for (int y = r.y; y < r.bottom();) {
    const int v = wrap(y - oy, height), h = std::min(height - v, r.bottom() - y);
    for (int x = r.x; x < r.right();) {
      // u is below width, so w is at least 1 and the loop advances. With width 8 and ox = 0, x
      // from 5 to 20 is cut into pieces of 3, 8 and 4.
      const int u = wrap(x - ox, width), w = std::min(width - u, r.right() - x);
      fn({x, y, w, h}, u, v);
      x += w;
    }
    y += h;
  }
}

}  // namespace platform::render
