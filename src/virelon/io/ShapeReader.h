#pragma once
// Turns stored shape records (circles, polygons and wireframe outlines with their point lists)
// into Box2D shapes in physics units, and offers the vertex-list helpers the scene and game
// models use on stored outlines.
//
// Stored coordinates are pixels with y growing downward; physics units are pixels divided by
// kPhysicsScale. Shapes made for an animation frame are centred on the frame.
//
// Box2D 2.4.1 takes polygons of 3 to 8 vertices, makes their convex hull and stops the program
// on degenerate input, so every outline is checked here before Box2D sees it: non-finite or
// absurdly large coordinates, fewer than three distinct vertices and (near) zero area are
// refused; a concave outline or one of more than 8 vertices goes to the polygon decomposer when
// one is installed (setPolygonDecomposer) and is refused otherwise. Every refusal is one trace
// line and no shape; nothing here can make Box2D assert.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "mbs/io/MbsList.h"

namespace virelon::io {

namespace mbs {
class MbsPoint;
}

// Pixels per physics unit.
inline constexpr double kPhysicsScale = 10.0;
inline double toPhysicalUnits(double pixels) { return pixels / kPhysicsScale; }

// No stored coordinate lies further out than this (physics units): beyond it float precision
// in Box2D's mass computations fails, and no level is a million pixels wide.
inline constexpr double kMaxShapeCoordinate = 1.0e5;

// A stored point, in the units of the record that holds it.
struct ShapePoint {
  double x = 0;
  double y = 0;
  bool operator==(const ShapePoint&) const = default;
};

// A closed outline made of one-sided edges (each with its neighbours as ghost vertices), wound
// so that the solid side of every edge faces outward; width and height of the outline's
// extent, in physics units.
struct WireframeShape {
  std::vector<b2EdgeShape> edges;
  double width = 0;
  double height = 0;
};

// Convex pieces that together make one stored polygon (one piece unless it was decomposed).
using PolygonPieces = std::vector<b2PolygonShape>;

// What createPolygon makes: nothing, polygon pieces, or a wireframe.
using PolygonResult = std::variant<std::monostate, PolygonPieces, WireframeShape>;

// Splits a simple outline (physics units, either winding, no repeated vertices) into convex
// pieces of at most 8 vertices each; an empty result means it cannot. Installed by the
// utilities layer, which owns polygon decomposition.
using PolygonDecomposer = std::vector<std::vector<b2Vec2>> (*)(const std::vector<b2Vec2>& outline);

class ShapeReader {
 public:
  static ShapePoint readPoint(mbs::MbsPoint& point);
  // One point per element of a point list, in order. A cursor whose elements are not points
  // gives no points (and a trace line).
  static std::vector<ShapePoint> readPoints(::mbs::MbsList& points);

  // A circle whose bounding square's top-left corner is (x, y), centred on a frame of the given
  // size; an absent size counts as -1. Null (with a trace) for a negative or non-finite radius
  // or position.
  static std::optional<b2CircleShape> createCircle(double radius, double x, double y, double imageWidth = -1,
                                                   double imageHeight = -1);

  // "MbsPolygon" and "MbsPolyRegion": polygon pieces centred on a frame of the given size (the
  // half size truncated toward zero; an absent size counts as 0). "MbsWireframe": the closed
  // outline through the points, with no offset. Any other type, and an outline that cannot be
  // made (see above), gives nothing. `points` is not changed.
  static PolygonResult createPolygon(std::string_view type, const std::vector<ShapePoint>& points,
                                     double imageWidth = 0, double imageHeight = 0);

  // The checks and the hand-over to Box2D behind createPolygon, for outlines already in
  // physics units (region and terrain pieces). Empty, with a trace line, when no piece can be made.
  static PolygonPieces convexPieces(const std::vector<b2Vec2>& vertices);

  // The polygon decomposer in use (null: none; concave and large outlines are refused). The
  // default is the utilities' convex decomposition.
  static void setPolygonDecomposer(PolygonDecomposer decomposer);
  static PolygonDecomposer polygonDecomposer();
  static PolygonDecomposer defaultPolygonDecomposer();

  // Vertex-list helpers over any points with x and y (ShapePoint, b2Vec2, ...).
  //
  // Turn of a, b, c: positive when they turn counter-clockwise in y-up axes (clockwise on screen).
  template <class V>
  static double winding(const V& a, const V& b, const V& c) {
    return (double(b.x) - double(a.x)) * (double(c.y) - double(b.y)) -
           (double(b.y) - double(a.y)) * (double(c.x) - double(b.x));
  }
  // True when the order is right for a Box2D polygon: the first triple that turns at all turns
  // counter-clockwise (y up). Fewer than 3 vertices, or no turning triple, count as right.
  template <class V>
  static bool CheckVertexDirection(const std::vector<V>& vertices) {
    const size_t n = vertices.size();
    if (n < 3) return true;
    double w = 0;
    for (size_t i = 0; w == 0 && i < n - 2; ++i) w = winding(vertices[i], vertices[i + 1], vertices[i + 2]);
    return !(w < 0);
  }
  // Reverses the order in place by exchanging coordinates (the vertex objects stay in place).
  template <class V>
  static void ReverseVertices(std::vector<V>& vertices) {
    if (vertices.empty()) return;
    for (size_t j = 0, k = vertices.size() - 1; j < k; ++j, --k) {
      std::swap(vertices[j].x, vertices[k].x);
      std::swap(vertices[j].y, vertices[k].y);
    }
  }
  // Reverses a wrongly ordered list; true when it was already right.
  template <class V>
  static bool EnsureCorrectVertexDirection(std::vector<V>& vertices) {
    if (CheckVertexDirection(vertices)) return true;
    ReverseVertices(vertices);
    return false;
  }
  // Extent in x (getHeight: in y), measured from a minimum that starts at 10,000,000 and a
  // maximum that starts at 0: an empty list gives -10,000,000, all-negative values reach up to 0.
  template <class V>
  static double getWidth(const std::vector<V>& vertices) {
    return extent(vertices, [](const V& v) { return double(v.x); });
  }
  template <class V>
  static double getHeight(const std::vector<V>& vertices) {
    return extent(vertices, [](const V& v) { return double(v.y); });
  }

 private:
  template <class V, class Coord>
  static double extent(const std::vector<V>& vertices, Coord coord) {
    double min = 10000000.0, max = 0.0;
    for (const V& v : vertices) {
      const double c = coord(v);
      if (c < min) min = c;
      if (c > max) max = c;
    }
    return max - min;
  }
};

}  // namespace virelon::io
