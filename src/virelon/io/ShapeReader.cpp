#include "virelon/io/ShapeReader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <box2d/b2_common.h>
#include <box2d/b2_settings.h>

#include "core/Numbers.h"
#include "core/Trace.h"
#include "platform/display/Point.h"
#include "virelon/utils/PolyDecomp.h"
#include "virelon/io/mbs/shape/MbsPoint.h"

namespace virelon::io {
namespace {

// The utilities' decomposition, in physics units: strictly convex pieces of at most Box2D's
// vertex limit.
std::vector<std::vector<b2Vec2>> decomposeWithUtilities(const std::vector<b2Vec2>& outline) {
  std::vector<platform::Point> points;
  points.reserve(outline.size());
  for (const b2Vec2& v : outline) points.emplace_back(v.x, v.y);
  std::vector<std::vector<b2Vec2>> pieces;
  for (const auto& piece : utils::decomposeConvex(points, b2_maxPolygonVertices)) {
    auto& out = pieces.emplace_back();
    for (const platform::Point& p : piece) out.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  }
  return pieces;
}

PolygonDecomposer installedDecomposer = &decomposeWithUtilities;

bool usable(double c) { return std::isfinite(c) && std::abs(c) <= kMaxShapeCoordinate; }

// Twice the signed area: positive for a counter-clockwise ring in y-up axes.
double doubleArea(const std::vector<b2Vec2>& ring) {
  double sum = 0;
  const b2Vec2& origin = ring.front();
  for (size_t i = 1; i + 1 < ring.size(); ++i) {
    sum += ShapeReader::winding(origin, ring[i], ring[i + 1]);
  }
  return sum;
}

double largestSide(const std::vector<b2Vec2>& ring) {
  return std::max(ShapeReader::getWidth(ring), ShapeReader::getHeight(ring));
}

// The vertices Box2D keeps of a polygon: it drops every point closer than half the linear slop
// to one it already kept (the same test, in the same float arithmetic).
std::vector<b2Vec2> weldLikeBox2D(const std::vector<b2Vec2>& vertices) {
  std::vector<b2Vec2> kept;
  const float limit = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
  for (const b2Vec2& v : vertices) {
    const bool unique = std::none_of(kept.begin(), kept.end(), [&](const b2Vec2& k) { return b2DistanceSquared(v, k) < limit; });
    if (unique) kept.push_back(v);
  }
  return kept;
}

// Too thin to hand to Box2D: its area test would fail (or come too close to failing).
bool degenerate(const std::vector<b2Vec2>& ring) {
  const double side = largestSide(ring);
  const double area = std::abs(doubleArea(ring)) * 0.5;
  return !(area > std::max(4.0 * b2_epsilon, 1e-6 * side * side));
}

// Every vertex lies on the inner side of every edge (or on its line): convex and simple.
bool convex(const std::vector<b2Vec2>& ring) {
  const double orientation = doubleArea(ring) < 0 ? -1.0 : 1.0;
  const double side = largestSide(ring);
  const double tolerance = 1e-7 * side * side;
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const b2Vec2& a = ring[i];
    const b2Vec2& b = ring[(i + 1) % n];
    for (size_t j = 0; j < n; ++j) {
      if (j == i || j == (i + 1) % n) continue;
      if (orientation * ShapeReader::winding(a, b, ring[j]) < -tolerance) return false;
    }
  }
  return true;
}

// Whether Box2D's gift wrap closes its hull of `ring` within its vertex limit and keeps at least
// three vertices. It runs in float, where points off a line by less than rounding can send the
// wrap round a cycle that never returns to its start, so the same walk is made here first, with
// the same comparisons in the same arithmetic.
bool hullClosesLikeBox2D(const std::vector<b2Vec2>& ring) {
  const int32 n = static_cast<int32>(ring.size());
  int32 start = 0;
  for (int32 i = 1; i < n; ++i) {
    const float x = ring[size_t(i)].x, x0 = ring[size_t(start)].x;
    if (x > x0 || (x == x0 && ring[size_t(i)].y < ring[size_t(start)].y)) start = i;
  }
  int32 count = 0;
  for (int32 at = start;;) {
    if (count >= b2_maxPolygonVertices) return false;
    const b2Vec2 corner = ring[size_t(at)];
    int32 next = 0;
    for (int32 j = 1; j < n; ++j) {
      if (next == at) {
        next = j;
        continue;
      }
      const b2Vec2 r = ring[size_t(next)] - corner, v = ring[size_t(j)] - corner;
      const float c = b2Cross(r, v);
      if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared())) next = j;
    }
    ++count;
    at = next;
    if (at == start) break;
  }
  return count >= 3;
}

// One polygon Box2D accepts, or nothing when `ring` is not one; `why` says what is wrong.
std::optional<b2PolygonShape> onePiece(const std::vector<b2Vec2>& ring, std::string& why) {
  if (ring.size() < 3) {
    why = "fewer than 3 distinct vertices";
  } else if (ring.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
    why = std::to_string(ring.size()) + " vertices (at most " + std::to_string(b2_maxPolygonVertices) + ")";
  } else if (degenerate(ring)) {
    why = "no area";
  } else if (!convex(ring)) {
    why = "concave";
  } else if (!hullClosesLikeBox2D(ring)) {
    why = "vertices too nearly in line for the physics engine";
  } else {
    b2PolygonShape shape;
    shape.Set(ring.data(), static_cast<int32>(ring.size()));
    return shape;
  }
  return std::nullopt;
}

}  // namespace

void ShapeReader::setPolygonDecomposer(PolygonDecomposer decomposer) { installedDecomposer = decomposer; }
PolygonDecomposer ShapeReader::defaultPolygonDecomposer() { return &decomposeWithUtilities; }
PolygonDecomposer ShapeReader::polygonDecomposer() { return installedDecomposer; }

ShapePoint ShapeReader::readPoint(mbs::MbsPoint& point) { return {point.getX(), point.getY()}; }

std::vector<ShapePoint> ShapeReader::readPoints(::mbs::MbsList& points) {
  auto* shared = dynamic_cast<mbs::MbsPoint*>(points.sharedObject().get());
  if (shared == nullptr) {
    core::trace("Point list skipped: its elements are not points");
    return {};
  }
  std::vector<ShapePoint> result(static_cast<size_t>(points.length()));
  for (ShapePoint& p : result) {
    points.getNextObject();
    p = readPoint(*shared);
  }
  return result;
}

std::optional<b2CircleShape> ShapeReader::createCircle(double radius, double x, double y, double imageWidth,
                                                       double imageHeight) {
  const double r = toPhysicalUnits(radius);
  const double cx = toPhysicalUnits(x - (imageWidth - 2 * radius) * 0.5);
  const double cy = toPhysicalUnits(y - (imageHeight - 2 * radius) * 0.5);
  if (!usable(r) || r < 0 || !usable(cx) || !usable(cy)) {
    core::trace("Circle shape skipped: radius " + core::formatNumber(radius) + " at (" + core::formatNumber(x) + ", " +
                core::formatNumber(y) + ")");
    return std::nullopt;
  }
  b2CircleShape circle;
  circle.m_radius = static_cast<float>(r);
  circle.m_p.Set(static_cast<float>(cx), static_cast<float>(cy));
  return circle;
}

PolygonPieces ShapeReader::convexPieces(const std::vector<b2Vec2>& vertices) {
  for (const b2Vec2& v : vertices) {
    if (!usable(v.x) || !usable(v.y)) {
      core::trace("Polygon shape skipped: a vertex is not a usable number");
      return {};
    }
  }
  const std::vector<b2Vec2> ring = weldLikeBox2D(vertices);
  std::string why;
  if (auto piece = onePiece(ring, why)) return {*piece};
  const bool splittable = ring.size() >= 3 && !degenerate(ring);
  if (!splittable || installedDecomposer == nullptr) {
    core::trace("Polygon shape skipped: " + why + (splittable ? "; it needs splitting into convex pieces" : ""));
    return {};
  }
  PolygonPieces pieces;
  for (const std::vector<b2Vec2>& part : installedDecomposer(ring)) {
    bool finite = std::all_of(part.begin(), part.end(), [](const b2Vec2& v) { return usable(v.x) && usable(v.y); });
    std::string partWhy = "a vertex is not a usable number";
    if (std::optional<b2PolygonShape> piece; finite && (piece = onePiece(weldLikeBox2D(part), partWhy))) {
      pieces.push_back(*piece);
    } else {
      core::trace("Polygon piece skipped: " + partWhy);
    }
  }
  if (pieces.empty()) core::trace("Polygon shape skipped: " + why + "; splitting gave no usable piece");
  return pieces;
}

PolygonResult ShapeReader::createPolygon(std::string_view type, const std::vector<ShapePoint>& points,
                                         double imageWidth, double imageHeight) {
  if (type == "MbsPolygon" || type == "MbsPolyRegion") {
    const double ox = std::trunc(-imageWidth * 0.5);
    const double oy = std::trunc(-imageHeight * 0.5);
    std::vector<b2Vec2> vertices;
    vertices.reserve(points.size());
    for (const ShapePoint& p : points) {
      vertices.emplace_back(static_cast<float>(toPhysicalUnits(p.x + ox)), static_cast<float>(toPhysicalUnits(p.y + oy)));
    }
    if (!CheckVertexDirection(vertices)) ReverseVertices(vertices);
    PolygonPieces pieces = convexPieces(vertices);
    if (pieces.empty()) return std::monostate{};
    return pieces;
  }
  if (type == "MbsWireframe") {
    std::vector<b2Vec2> vertices;
    vertices.reserve(points.size());
    for (const ShapePoint& p : points) {
      const double x = toPhysicalUnits(p.x), y = toPhysicalUnits(p.y);
      if (!usable(x) || !usable(y)) {
        core::trace("Wireframe skipped: a vertex is not a usable number");
        return std::monostate{};
      }
      vertices.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
    WireframeShape wireframe;
    wireframe.width = getWidth(vertices);
    wireframe.height = getHeight(vertices);
    // Neighbouring vertices closer than Box2D's linear slop would make edges of no length.
    std::vector<b2Vec2> ring;
    const float limit = b2_linearSlop * b2_linearSlop;
    for (const b2Vec2& v : vertices) {
      if (ring.empty() || b2DistanceSquared(v, ring.back()) > limit) ring.push_back(v);
    }
    while (ring.size() > 1 && b2DistanceSquared(ring.back(), ring.front()) <= limit) ring.pop_back();
    if (ring.size() < 3) {
      core::trace("Wireframe skipped: fewer than 3 distinct vertices");
      return std::monostate{};
    }
    // A one-sided edge collides only with what lies on its normal side, which is on its right
    // looking from its first vertex to its second. Wound counter-clockwise in y-up axes, every
    // normal points out of the ring: the outline stops what comes from outside.
    if (doubleArea(ring) < 0) ReverseVertices(ring);
    const size_t n = ring.size();
    wireframe.edges.resize(n);
    for (size_t i = 0; i < n; ++i) {
      wireframe.edges[i].SetOneSided(ring[(i + n - 1) % n], ring[i], ring[(i + 1) % n], ring[(i + 2) % n]);
    }
    return wireframe;
  }
  return std::monostate{};
}

}  // namespace virelon::io
