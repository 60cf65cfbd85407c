// Stored circles, polygons and wireframes into Box2D shapes: units, centring, winding, and the
// checks that keep Box2D's asserts out of reach of any data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include <box2d/b2_collision.h>

#include "core/Trace.h"
#include "mbs/io/MbsReader.h"
#include "mbswriter/MbsWriter.h"
#include "virelon/io/ShapeReader.h"
#include "virelon/io/mbs/Records.h"
#include "virelon/io/mbs/Typedefs.h"

using virelon::io::PolygonPieces;
using virelon::io::ShapePoint;
using virelon::io::ShapeReader;
using virelon::io::WireframeShape;
namespace rec = virelon::io::mbs;

namespace {

constexpr float kEps = 1e-5f;

// Installs a polygon decomposer for one test and puts the one before it back at the end, however
// the test ends, so that no other test runs with it.
class DecomposerInUse {
 public:
  explicit DecomposerInUse(virelon::io::PolygonDecomposer decomposer) : before_(ShapeReader::polygonDecomposer()) {
    ShapeReader::setPolygonDecomposer(decomposer);
  }
  ~DecomposerInUse() { ShapeReader::setPolygonDecomposer(before_); }
  DecomposerInUse(const DecomposerInUse&) = delete;
  DecomposerInUse& operator=(const DecomposerInUse&) = delete;

 private:
  virelon::io::PolygonDecomposer before_;
};

void expectVec(const b2Vec2& v, double x, double y) {
  EXPECT_NEAR(v.x, x, kEps);
  EXPECT_NEAR(v.y, y, kEps);
}

// The polygon's vertices equal `expected` as a cycle (Box2D starts its hull at its own vertex).
void expectCycle(const b2PolygonShape& shape, const std::vector<b2Vec2>& expected) {
  ASSERT_EQ(shape.m_count, static_cast<int32>(expected.size()));
  const int n = shape.m_count;
  for (int start = 0; start < n; ++start) {
    bool all = true;
    for (int i = 0; i < n && all; ++i) {
      all = b2Distance(shape.m_vertices[(start + i) % n], expected[static_cast<size_t>(i)]) < kEps;
    }
    if (all) return;
  }
  ADD_FAILURE() << "vertices are not the expected cycle";
}

const PolygonPieces* pieces(const virelon::io::PolygonResult& r) { return std::get_if<PolygonPieces>(&r); }

TEST(Shapes, CirclesInPhysicsUnitsCentredOnTheFrame) {
  struct Row {
    double radius, x, y;
    std::optional<double> w, h;
    double r, cx, cy;
  };
  const Row rows[] = {
      {8, 0, 0, 32, 32, 0.8, -0.8, -0.8},
      {8, 0, 0, 8, 8, 0.8, 0.4, 0.4},
      {8, 0, 0, std::nullopt, std::nullopt, 0.8, 0.85, 0.85},
      {5, 10, 4, 20, 30, 0.5, 0.5, -0.6},
  };
  for (const Row& row : rows) {
    auto circle = row.w ? ShapeReader::createCircle(row.radius, row.x, row.y, *row.w, *row.h)
                        : ShapeReader::createCircle(row.radius, row.x, row.y);
    ASSERT_TRUE(circle.has_value());
    EXPECT_NEAR(circle->m_radius, row.r, kEps);
    expectVec(circle->m_p, row.cx, row.cy);
  }
  core::TraceCapture trace;
  EXPECT_FALSE(ShapeReader::createCircle(-1, 0, 0).has_value());
  EXPECT_FALSE(ShapeReader::createCircle(std::nan(""), 0, 0).has_value());
  EXPECT_FALSE(ShapeReader::createCircle(1, std::numeric_limits<double>::infinity(), 0).has_value());
  EXPECT_EQ(trace.lines().size(), 3u);
}

TEST(Shapes, VertexDirectionHelpers) {
  using V = std::vector<ShapePoint>;
  EXPECT_TRUE(ShapeReader::CheckVertexDirection(V{{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_FALSE(ShapeReader::CheckVertexDirection(V{{0, 0}, {10, 10}, {10, 0}}));
  EXPECT_TRUE(ShapeReader::CheckVertexDirection(V{{0, 0}, {5, 0}, {10, 0}, {10, 10}}));   // second triple decides
  EXPECT_FALSE(ShapeReader::CheckVertexDirection(V{{0, 0}, {5, 0}, {10, 0}, {10, -10}}));
  EXPECT_TRUE(ShapeReader::CheckVertexDirection(V{{0, 0}, {10, 10}}));
  EXPECT_TRUE(ShapeReader::CheckVertexDirection(V{{0, 0}, {1, 1}, {2, 2}}));  // no triple turns

  V list{{0, 0}, {10, 10}, {10, 0}};
  const ShapePoint* first = &list[0];
  EXPECT_FALSE(ShapeReader::EnsureCorrectVertexDirection(list));
  EXPECT_EQ(list, (V{{10, 0}, {10, 10}, {0, 0}}));
  EXPECT_EQ(&list[0], first);
  EXPECT_TRUE(ShapeReader::EnsureCorrectVertexDirection(list));

  EXPECT_EQ(ShapeReader::getWidth(V{}), -10000000.0);
  EXPECT_EQ(ShapeReader::getWidth(V{{-5, 1}, {-3, 2}}), 5.0);
  EXPECT_EQ(ShapeReader::getHeight(V{{0, 2}, {0, 7}}), 5.0);
}

TEST(Shapes, PolygonsCentredWithTheTruncatedHalfFrame) {
  auto r = ShapeReader::createPolygon("MbsPolygon", {{0, 0}, {10, 0}, {10, 10}}, 33, 20);
  ASSERT_NE(pieces(r), nullptr);
  ASSERT_EQ(pieces(r)->size(), 1u);
  expectCycle(pieces(r)->front(), {{-1.6f, -1.0f}, {-0.6f, -1.0f}, {-0.6f, 0.0f}});

  // Wrongly wound: reversed, so the vertices follow (10,0), (10,10), (0,0).
  r = ShapeReader::createPolygon("MbsPolyRegion", {{0, 0}, {10, 10}, {10, 0}});
  ASSERT_NE(pieces(r), nullptr);
  expectCycle(pieces(r)->front(), {{1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}});

  // Collinear first triple; the given list is left as it was.
  const std::vector<ShapePoint> points{{0, 0}, {5, 0}, {10, 0}, {10, 10}};
  r = ShapeReader::createPolygon("MbsPolygon", points);
  ASSERT_NE(pieces(r), nullptr);
  EXPECT_EQ(points[1], (ShapePoint{5, 0}));

  EXPECT_TRUE(std::holds_alternative<std::monostate>(ShapeReader::createPolygon("MbsCircle", points)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ShapeReader::createPolygon("", points)));
}

// Outlines Box2D would assert on, or silently turn into their hull, never reach it.
TEST(Shapes, OutlinesBox2DCannotTakeAreRefused) {
  const double nan = std::nan("");
  struct Row {
    const char* what;
    std::vector<ShapePoint> points;
  };
  std::vector<ShapePoint> nonagon;
  for (int i = 0; i < 9; ++i) nonagon.push_back({50 * std::cos(i * 2 * M_PI / 9), 50 * std::sin(i * 2 * M_PI / 9)});
  const Row rows[] = {
      {"no points", {}},
      {"two points", {{0, 0}, {10, 0}}},
      {"collinear", {{0, 0}, {5, 0}, {10, 0}}},
      {"one point three times", {{3, 3}, {3, 3}, {3, 3}}},
      {"welded to two", {{0, 0}, {10, 0}, {10.0001, 0.0001}}},
      {"sliver", {{0, 0}, {100, 0}, {50, 1e-6}}},
      {"concave", {{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}}},
      {"self-crossing", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
      {"nine vertices", nonagon},
      {"not a number", {{0, 0}, {nan, 0}, {10, 10}}},
      {"far away", {{0, 0}, {1e12, 0}, {0, 10}}},
  };
  const DecomposerInUse none(nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    core::TraceCapture trace;
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ShapeReader::createPolygon("MbsPolygon", row.points)));
    EXPECT_EQ(trace.lines().size(), 1u);
  }
}

// Corners in line along a long edge, or a sliver of a point off one: in float, Box2D's hull walk
// around such a ring never comes back to its start, and it stops the program. The ring is not
// handed over whole; whatever pieces are made of it are polygons Box2D built.
TEST(Shapes, RingsWhoseFloatHullWouldNotCloseNeverReachBox2DWhole) {
  const std::vector<std::vector<b2Vec2>> rings = {
      {{-25443.3867f, -25443.3867f}, {-25443.3867f, 195.262741f}, {195.262741f, 195.262741f}, {195.26561f, 195.262741f}},
      {{0, 0.00285691023f}, {-25344.3867f, 2.68400717f}, {-25443.3867f, -25443.3867f}, {0, 0}},
  };
  for (const auto& ring : rings) {
    core::TraceCapture trace;
    for (const b2PolygonShape& piece : ShapeReader::convexPieces(ring)) {
      EXPECT_GE(piece.m_count, 3);
      EXPECT_LE(piece.m_count, b2_maxPolygonVertices);
    }
  }
}

// The default decomposition turns concave and many-sided outlines into convex Box2D polygons.
TEST(Shapes, TheDefaultDecompositionMakesConvexPiecesOfAtMostEightVertices) {
  ASSERT_EQ(ShapeReader::polygonDecomposer(), ShapeReader::defaultPolygonDecomposer());
  std::vector<ShapePoint> nonagon;
  for (int i = 0; i < 9; ++i) nonagon.push_back({50 * std::cos(i * 2 * M_PI / 9), 50 * std::sin(i * 2 * M_PI / 9)});
  const std::vector<std::vector<ShapePoint>> outlines = {{{0, 0}, {20, 0}, {20, 20}, {10, 5}, {0, 20}}, nonagon};
  for (const auto& outline : outlines) {
    core::TraceCapture trace;
    auto r = ShapeReader::createPolygon("MbsPolygon", outline);
    ASSERT_NE(pieces(r), nullptr);
    EXPECT_GE(pieces(r)->size(), 2u);
    float area = 0;
    for (const b2PolygonShape& piece : *pieces(r)) {
      EXPECT_LE(piece.m_count, 8);
      b2MassData mass;
      piece.ComputeMass(&mass, 1.0f);
      area += mass.mass;
    }
    EXPECT_TRUE(trace.lines().empty());
    EXPECT_GT(area, 0.0f);
  }
}

// A fan split, standing in for the decomposition the utilities layer installs.
std::vector<std::vector<b2Vec2>> fanSplit(const std::vector<b2Vec2>& outline) {
  std::vector<std::vector<b2Vec2>> out;
  for (size_t i = 1; i + 1 < outline.size(); ++i) out.push_back({outline[0], outline[i], outline[i + 1]});
  out.push_back({{0, 0}, {0, 0}, {0, 0}});  // a broken piece is passed over
  return out;
}

TEST(Shapes, ConcaveAndLargeOutlinesGoToTheDecomposer) {
  const DecomposerInUse fan(&fanSplit);
  core::TraceCapture trace;
  // A convex pentagon with its fifth vertex pulled in: the fan from vertex 0 stays inside it.
  auto r = ShapeReader::createPolygon("MbsPolygon", {{0, 0}, {20, 0}, {20, 20}, {10, 15}, {0, 20}});
  ASSERT_NE(pieces(r), nullptr);
  EXPECT_EQ(pieces(r)->size(), 3u);
  EXPECT_EQ(trace.lines().size(), 1u);  // the broken piece
}

TEST(Shapes, WireframesAreClosedRingsOfOneSidedEdges) {
  auto r = ShapeReader::createPolygon("MbsWireframe", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 999, 999);
  const auto* wire = std::get_if<WireframeShape>(&r);
  ASSERT_NE(wire, nullptr);
  EXPECT_NEAR(wire->width, 10, kEps);
  EXPECT_NEAR(wire->height, 5, kEps);
  ASSERT_EQ(wire->edges.size(), 4u);
  const double corners[][2] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const b2EdgeShape& e = wire->edges[i];
    EXPECT_TRUE(e.m_oneSided);
    expectVec(e.m_vertex1, corners[i][0], corners[i][1]);
    expectVec(e.m_vertex2, corners[(i + 1) % 4][0], corners[(i + 1) % 4][1]);
    expectVec(e.m_vertex0, corners[(i + 3) % 4][0], corners[(i + 3) % 4][1]);
    expectVec(e.m_vertex3, corners[(i + 2) % 4][0], corners[(i + 2) % 4][1]);
  }
}

// Whichever way the outline is stored, a body outside it collides with it and one inside does not.
TEST(Shapes, WireframeSolidSideFacesOutward) {
  const std::vector<ShapePoint> ring{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  const std::vector<ShapePoint> reversed(ring.rbegin(), ring.rend());
  for (const auto* points : {&ring, &reversed}) {
    auto r = ShapeReader::createPolygon("MbsWireframe", *points);
    const auto* wire = std::get_if<WireframeShape>(&r);
    ASSERT_NE(wire, nullptr);
    auto contacts = [&](float y) {
      b2CircleShape ball;
      ball.m_radius = 0.1f;
      ball.m_p.Set(5, y);
      int total = 0;
      b2Transform identity;
      identity.SetIdentity();
      for (const b2EdgeShape& edge : wire->edges) {
        b2Manifold m;
        b2CollideEdgeAndCircle(&m, &edge, identity, &ball, identity);
        total += m.pointCount;
      }
      return total;
    };
    EXPECT_EQ(contacts(-0.05f), 1);  // just outside the edge from (0,0) to (10,0)
    EXPECT_EQ(contacts(0.05f), 0);   // just inside it
  }
}

TEST(Shapes, WireframesWithTooFewVerticesAreRefused) {
  core::TraceCapture trace;
  for (const auto& points : {std::vector<ShapePoint>{}, std::vector<ShapePoint>{{0, 0}, {10, 0}},
                             std::vector<ShapePoint>{{0, 0}, {10, 0}, {10, 0}, {0, 0}}}) {
    EXPECT_TRUE(std::holds_alternative<std::monostate>(ShapeReader::createPolygon("MbsWireframe", points)));
  }
  EXPECT_EQ(trace.lines().size(), 3u);
  // Repeated neighbours are dropped, not turned into edges of no length.
  auto r = ShapeReader::createPolygon("MbsWireframe", {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}});
  ASSERT_TRUE(std::holds_alternative<WireframeShape>(r));
  EXPECT_EQ(std::get<WireframeShape>(r).edges.size(), 3u);
}

TEST(Shapes, PointsReadFromAStoredList) {
  mbs::tools::MbsWriter w(rec::Typedefs::get());
  auto points = std::make_shared<mbs::MbsListOf<rec::MbsPoint>>(w);
  points->allocateNew(3);
  for (double v : {1.5, -2.0, 100.25}) {
    rec::MbsPoint& p = points->getNextObject();
    p.setX(v);
    p.setY(-v);
  }
  w.header().setRoot(std::shared_ptr<mbs::MbsObject>(points));
  mbs::MbsReader reader(rec::Typedefs::get(), false, true);
  reader.readData(w.finish());

  auto root = mbs::dynamicAs<mbs::MbsList>(reader.getRoot());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(ShapeReader::readPoints(*root), (std::vector<ShapePoint>{{1.5, -1.5}, {-2, 2}, {100.25, -100.25}}));

  mbs::MbsList wrongKind(reader, rec::MbsCircle::typeDescriptor(), std::make_shared<rec::MbsCircle>(reader));
  wrongKind.setAddress(root->getAddress());
  core::TraceCapture trace;
  EXPECT_TRUE(ShapeReader::readPoints(wrongKind).empty());
  EXPECT_EQ(trace.lines().size(), 1u);
}

}  // namespace
