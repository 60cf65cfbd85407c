#include "virelon/utils/PolyDecomp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace virelon::utils {
namespace {

constexpr double kEpsilon = std::numeric_limits<double>::min();  // 2.2250738585072014e-308
constexpr double kFar = std::numeric_limits<double>::max();

int size(const std::vector<Point>& points) { return static_cast<int>(points.size()); }

}  // namespace

struct PolyDecompBayazit::Split {
  PolyDecompBayazit lower;
  PolyDecompBayazit upper;
};

PolyDecompBayazit::PolyDecompBayazit(std::vector<Point> outline) : points(std::move(outline)) {
  combineClosePoints();
  combineColinearPoints();
  makeCCW();
}

const Point& PolyDecompBayazit::at(int i) const {
  const int n = size(points);
  return points[static_cast<size_t>(((i % n) + n) % n)];
}

bool PolyDecompBayazit::isReflex(int i) const { return right(at(i - 1), at(i), at(i + 1)); }

double PolyDecompBayazit::area(const Point& a, const Point& b, const Point& c) {
  return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

double PolyDecompBayazit::sqdist(const Point& a, const Point& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

std::optional<Point> PolyDecompBayazit::getIntersection(const Point& p1, const Point& p2, const Point& q1,
                                                        const Point& q2) {
  const double a1 = p2.y - p1.y;
  const double b1 = p1.x - p2.x;
  const double c1 = a1 * p1.x + b1 * p1.y;
  const double a2 = q2.y - q1.y;
  const double b2 = q1.x - q2.x;
  const double c2 = a2 * q1.x + b2 * q1.y;
  const double det = a1 * b2 - a2 * b1;
  if (!(std::fabs(det) > kEpsilon)) return std::nullopt;
  return Point((b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det);
}

void PolyDecompBayazit::combineClosePoints() {
  const int n = size(points);
  std::vector<Point> kept;
  kept.reserve(points.size());
  for (int i = 0; i < n; ++i)
    if (sqdist(points[static_cast<size_t>(i)], at(i + 1)) > kEpsilon) kept.push_back(points[static_cast<size_t>(i)]);
  points = std::move(kept);
}

void PolyDecompBayazit::combineColinearPoints() {
  const int n = size(points);
  std::vector<Point> kept;
  kept.reserve(points.size());
  for (int i = 0; i < n; ++i)
    if (getIntersection(at(i - 1), at(i), at(i), at(i + 1))) kept.push_back(points[static_cast<size_t>(i)]);
  points = std::move(kept);
}

void PolyDecompBayazit::makeCCW() {
  const int n = size(points);
  if (n == 0) return;  // nothing left after the cleanup: there is no extreme vertex
  int b = 0;
  for (int i = 1; i < n; ++i) {
    const Point& pb = points[static_cast<size_t>(b)];
    const Point& pi = points[static_cast<size_t>(i)];
    if (pb.y > pi.y || (pb.y == pi.y && pi.x > pb.x)) b = i;
  }
  if (!left(at(b - 1), at(b), at(b + 1))) std::reverse(points.begin(), points.end());
}

PolyDecompBayazit PolyDecompBayazit::polyFromRange(int lower, int upper) const {
  const auto first = points.begin();
  if (lower < upper) return PolyDecompBayazit(std::vector<Point>(first + lower, first + upper + 1));
  std::vector<Point> range(first + lower, points.end());
  range.insert(range.end(), first, first + upper + 1);
  return PolyDecompBayazit(std::move(range));
}

namespace {

// Whether the closed segments a-b and c-d have a point in common (touching counts).
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d) {
  const double o1 = PolyDecompBayazit::area(a, b, c), o2 = PolyDecompBayazit::area(a, b, d);
  const double o3 = PolyDecompBayazit::area(c, d, a), o4 = PolyDecompBayazit::area(c, d, b);
  if ((o1 > 0 && o2 > 0) || (o1 < 0 && o2 < 0) || (o3 > 0 && o4 > 0) || (o3 < 0 && o4 < 0)) return false;
  if (o1 == 0 && o2 == 0 && o3 == 0 && o4 == 0)  // on one line: do the extents overlap?
    return std::max(std::min(a.x, b.x), std::min(c.x, d.x)) <= std::min(std::max(a.x, b.x), std::max(c.x, d.x)) &&
           std::max(std::min(a.y, b.y), std::min(c.y, d.y)) <= std::min(std::max(a.y, b.y), std::max(c.y, d.y));
  return true;
}

}  // namespace

// Whether the cut from vertex i to `target` meets no edge of the outline except the two edges at i
// and the edges `skip1` and `skip2` (edge k runs from vertex k to vertex k + 1), those at the target.
bool PolyDecompBayazit::sees(int i, const Point& target, int skip1, int skip2) const {
  const int n = size(points);
  for (int k = 0; k < n; ++k) {
    const int k1 = (k + 1) % n;
    if (k == i || k1 == i || k == skip1 || k == skip2) continue;
    if (segmentsMeet(at(i), target, at(k), at(k1))) return false;
  }
  return true;
}

std::optional<PolyDecompBayazit::Split> PolyDecompBayazit::split(bool& stuck) const {
  const int n = size(points);
  int i = 0;
  while (i < n && !isReflex(i)) ++i;
  if (i == n) return std::nullopt;

  // Where the two edges at i, continued past i, first meet the boundary.
  double lowerDist = kFar, upperDist = kFar;
  int lowerIndex = 0, upperIndex = 0;
  std::optional<Point> lowerHit, upperHit;
  for (int j = 0; j < n; ++j) {
    if (left(at(i - 1), at(i), at(j)) && rightOn(at(i - 1), at(i), at(j - 1))) {
      if (const auto p = getIntersection(at(i - 1), at(i), at(j), at(j - 1)); p && right(at(i + 1), at(i), *p)) {
        const double d = sqdist(at(i), *p);
        if (d < lowerDist) {
          lowerDist = d;
          lowerHit = p;
          lowerIndex = j;
        }
      }
    }
    if (left(at(i + 1), at(i), at(j + 1)) && rightOn(at(i + 1), at(i), at(j))) {
      if (const auto p = getIntersection(at(i + 1), at(i), at(j), at(j + 1)); p && left(at(i - 1), at(i), *p)) {
        const double d = sqdist(at(i), *p);
        if (d < upperDist) {
          upperDist = d;
          upperHit = p;
          upperIndex = j;
        }
      }
    }
  }

  std::optional<Split> result;
  const bool sameEdge = lowerIndex == (upperIndex + 1) % n;
  std::optional<Point> s;
  if (sameEdge && lowerHit && upperHit) s = Point((lowerHit->x + upperHit->x) * 0.5, (lowerHit->y + upperHit->y) * 0.5);
  // Another part of the outline may reach between the two rays without touching them; then the
  // cut to the new point would leave the polygon, and a vertex in there is joined instead.
  if (sameEdge && s && sees(i, *s, upperIndex, upperIndex)) {
    // Both hits on one edge: no vertex can be joined to i, split through a new point between them.
    result.emplace(Split{polyFromRange(i, upperIndex), polyFromRange(lowerIndex, i)});
    // Appended after the pieces' own cleanup and orientation, which are not run again.
    result->lower.points.push_back(*s);
    result->upper.points.push_back(*s);
  } else {
    // Join i to the nearest suitable vertex between the two hits.
    if (upperIndex < lowerIndex) upperIndex += n;
    double closestDist = kFar;
    int closestIndex = 0;
    std::vector<std::pair<double, int>> candidates;
    for (int j = lowerIndex; j <= upperIndex; ++j) {
      if (leftOn(at(i - 1), at(i), at(j)) && rightOn(at(i + 1), at(i), at(j))) {
        const double d = sqdist(at(i), at(j));
        candidates.emplace_back(d, j % n);
        if (d < closestDist) {
          closestDist = d;
          closestIndex = j % n;
        }
      }
    }
    // The nearest vertex between the hits need not be visible from i: the cut to it could cross
    // the outline, and the pieces would then reach outside the polygon. Of the candidates the
    // nearest visible one is joined (the nearest of all when none is visible, e.g. for outlines
    // that cross themselves).
    if (!sees(i, at(closestIndex), (closestIndex + n - 1) % n, closestIndex)) {
      std::stable_sort(candidates.begin(), candidates.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [d, j] : candidates) {
        if (j != i && sees(i, at(j), (j + n - 1) % n, j)) {
          closestIndex = j;
          break;
        }
      }
    }
    result.emplace(Split{polyFromRange(i, closestIndex), polyFromRange(closestIndex, i)});
  }
  // For a simple polygon both pieces are smaller than their parent; a piece that is not means the
  // outline crosses itself, and splitting it again could go on forever.
  if (size(result->lower.points) >= n || size(result->upper.points) >= n) {
    stuck = true;
    return std::nullopt;
  }
  return result;
}

void PolyDecompBayazit::decompose(const std::function<void(PolyDecompBayazit& piece)>& callback) {
  // Depth first without recursion (a long outline would otherwise nest as deep as it has vertices):
  // the piece to handle first goes on top of the stack.
  std::vector<PolyDecompBayazit> pending;
  auto handle = [&](PolyDecompBayazit& poly) {
    if (poly.points.size() < 3) return;
    bool stuck = false;
    std::optional<Split> pieces = poly.split(stuck);
    if (stuck) return;
    if (!pieces) {
      callback(poly);
      return;
    }
    if (pieces->lower.points.size() < pieces->upper.points.size()) {
      pending.push_back(std::move(pieces->upper));
      pending.push_back(std::move(pieces->lower));
    } else {
      pending.push_back(std::move(pieces->lower));
      pending.push_back(std::move(pieces->upper));
    }
  };
  handle(*this);
  while (!pending.empty()) {
    PolyDecompBayazit poly = std::move(pending.back());
    pending.pop_back();
    handle(poly);
  }
}

// ---- plain entry point ----

namespace {

// Drops the vertices at which the outline does not turn strictly left (repeated points, straight
// runs, dents), until every remaining turn is strict or fewer than 3 points are left.
void keepStrictTurns(std::vector<Point>& polygon) {
  bool changed = true;
  while (changed && polygon.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < polygon.size() && polygon.size() >= 3; ++i) {
      const size_t n = polygon.size();
      const Point& prev = polygon[(i + n - 1) % n];
      const Point& next = polygon[(i + 1) % n];
      if (!(PolyDecompBayazit::area(prev, polygon[i], next) > 0)) {
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        --i;
      }
    }
  }
}

void emitChecked(std::vector<Point> polygon, std::vector<std::vector<Point>>& out) {
  keepStrictTurns(polygon);
  if (isStrictlyConvex(polygon)) out.push_back(std::move(polygon));
}

}  // namespace

bool isStrictlyConvex(std::span<const Point> polygon) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  double turning = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point& a = polygon[(i + n - 1) % n];
    const Point& b = polygon[i];
    const Point& c = polygon[(i + 1) % n];
    const double cross = PolyDecompBayazit::area(a, b, c);
    if (!(cross > 0) || !std::isfinite(cross)) return false;
    const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
    turning += std::atan2(cross, dot);
  }
  // Strict left turns add up to a whole number of full turns: one for a convex polygon, more for
  // a star that winds around several times.
  constexpr double kPi = 3.141592653589793;
  return turning < 3 * kPi;
}

std::vector<std::vector<Point>> decomposeConvex(std::span<const Point> outline, size_t maxVertices) {
  maxVertices = std::max<size_t>(maxVertices, 3);
  std::vector<std::vector<Point>> out;
  for (const Point& p : outline)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return out;

  PolyDecompBayazit polygon(std::vector<Point>(outline.begin(), outline.end()));
  polygon.decompose([&](PolyDecompBayazit& piece) {
    std::vector<Point>& v = piece.points;
    keepStrictTurns(v);
    if (v.size() <= maxVertices) {
      emitChecked(std::move(v), out);
      return;
    }
    // A fan from the first vertex: consecutive runs of the outline, each closed back to it. Every
    // run of a convex polygon's vertices is itself convex.
    for (size_t k = 1; k + 1 < v.size();) {
      const size_t end = std::min(k + maxVertices - 2, v.size() - 1);
      std::vector<Point> fan{v[0]};
      fan.insert(fan.end(), v.begin() + static_cast<std::ptrdiff_t>(k), v.begin() + static_cast<std::ptrdiff_t>(end) + 1);
      emitChecked(std::move(fan), out);
      k = end;
    }
  });
  return out;
}

}  // namespace virelon::utils
