#pragma once

// Convex decomposition of simple polygons by Bayazit's reflex-vertex method.
//
// The scene loader turns every polygon region and terrain region into physics shapes through it.
// PolyDecompBayazit follows the method step by step (cleanup, orientation, splitting at the first
// reflex vertex); decomposeConvex() is the plain entry point for shape readers: it also splits
// pieces with too many vertices and never answers a piece that is not strictly convex.
//
// One deliberate difference from the textbook method: a reflex vertex is joined to the nearest
// candidate vertex that it can see, not to the nearest candidate, because a cut through the outline
// would make pieces reach outside the polygon. Where the nearest candidate is visible (all the
// usual cases) the result is the same.
//
// Orientation: area(a, b, c) > 0 when a -> b -> c turns counter-clockwise with the y axis pointing
// up (clockwise as seen on the y-down screen); the pieces are oriented so, as Box2D wants them.
//
// Any input ends: outlines that are not simple (crossing or touching edges), repeated or collinear
// points and non-finite coordinates never loop or fail. What such input yields is only partly
// meaningful: a sub-polygon whose split makes no progress is dropped.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/display/Point.h"

namespace virelon::utils {

using platform::Point;

class PolyDecompBayazit {
 public:
  // Cleans the outline up (combineClosePoints, combineColinearPoints) and orients it (makeCCW).
  explicit PolyDecompBayazit(std::vector<Point> outline);

  std::vector<Point> points;  // the vertices in order; the last one connects to the first

  // Calls back once per convex piece, depth first, each with at least 3 points and no reflex
  // vertex. Fewer than 3 points deliver nothing.
  void decompose(const std::function<void(PolyDecompBayazit& piece)>& callback);

  // points[(i + n) mod n]: for indices from -n upwards. n must not be 0.
  const Point& at(int i) const;
  bool isReflex(int i) const;
  // Drops every vertex that coincides with the next one (of a run only the last stays).
  void combineClosePoints();
  // Drops every vertex whose incoming and outgoing edges are parallel (straight edges, spikes).
  void combineColinearPoints();
  // Reverses the outline when its extreme vertex (smallest y, then largest x) turns right.
  void makeCCW();
  // points[lower..upper] (both included), wrapping past the end when lower >= upper, cleaned and
  // oriented as by the constructor.
  PolyDecompBayazit polyFromRange(int lower, int upper) const;

  static double area(const Point& a, const Point& b, const Point& c);
  static bool left(const Point& a, const Point& b, const Point& c) { return area(a, b, c) > 0; }
  static bool leftOn(const Point& a, const Point& b, const Point& c) { return area(a, b, c) >= 0; }
  static bool right(const Point& a, const Point& b, const Point& c) { return area(a, b, c) < 0; }
  static bool rightOn(const Point& a, const Point& b, const Point& c) { return area(a, b, c) <= 0; }
  static double sqdist(const Point& a, const Point& b);
  // Where the line through p1, p2 meets the line through q1, q2; none for parallel lines.
  static std::optional<Point> getIntersection(const Point& p1, const Point& p2, const Point& q1, const Point& q2);

 private:
  struct Split;
  // The two pieces of one split at the first reflex vertex, or none when there is no reflex vertex
  // (the polygon is a convex piece). `stuck` is set when the split cannot make progress.
  std::optional<Split> split(bool& stuck) const;
  bool sees(int i, const Point& target, int skip1, int skip2) const;
};

// The convex pieces of a polygon outline for a physics body: Bayazit's pieces, each split further
// into a fan of pieces of at most `maxVertices` (at least 3) vertices. Every piece answered is
// strictly convex (every turn strictly to the left, winding once) with 3 to maxVertices vertices;
// degenerate pieces are dropped. An outline with a non-finite coordinate gives no piece.
std::vector<std::vector<Point>> decomposeConvex(std::span<const Point> outline, size_t maxVertices = 8);

// True when the polygon has at least 3 vertices, turns strictly left at every vertex and winds
// around once.
bool isStrictlyConvex(std::span<const Point> polygon);

}  // namespace virelon::utils
