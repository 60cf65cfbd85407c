/*
 * Checks the splitting of a polygon outline into convex pieces. The Bayazit decomposer hands its
 * pieces to a callback, and decomposeConvex returns a list of pieces that are strictly convex and
 * have at most eight vertices. Small outlines are compared point by point, so the order of pieces
 * and their first vertices count. Larger and random ones are judged by piece shape and, where the
 * outline does not cross itself, by total area.
 */
#include "virelon/utils/PolyDecomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using virelon::utils::decomposeConvex;
using virelon::utils::isStrictlyConvex;
using virelon::utils::Point;
using virelon::utils::PolyDecompBayazit;
using Polygon = std::vector<Point>;

// Gathers the pieces in the order of delivery. The points are copied inside the callback, so they
// outlive the temporary decomposer.
std::vector<Polygon> bayazit(const Polygon& outline) {
  std::vector<Polygon> pieces;
  PolyDecompBayazit(outline).decompose([&](PolyDecompBayazit& p) { pieces.push_back(p.points); });
  return pieces;
}

// Sums the cross products of neighbouring vertices, wrapping from the last to the first. The sign
// gives the orientation: the square from (0, 0) through (2, 0) and (2, 2) yields +4, its reverse
// -4, and an empty polygon 0.
double signedArea(const Polygon& p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point& u = p[i];
    const Point& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

TEST(PolyDecomp, ConvexOutlinesAreCleanedAndOriented) {
  const Polygon square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_EQ(bayazit(square), std::vector<Polygon>{square});
  // The opposite orientation is reversed.
  EXPECT_EQ(bayazit({{0, 2}, {2, 2}, {2, 0}, {0, 0}}), (std::vector<Polygon>{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}));
  // A repeated vertex collapses, a vertex on a straight edge is dropped.
  EXPECT_EQ(bayazit({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}), std::vector<Polygon>{square});
  EXPECT_EQ(bayazit({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), std::vector<Polygon>{square});
}

TEST(PolyDecomp, ReflexVertexJoinsTheNearestVertex) {
  // An L with its inner corner at (1, 1). The cut runs to (0, 0), both ends appear in both pieces,
  // and each piece covers 1.5 of the area of 3.
  const Polygon l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  EXPECT_EQ(bayazit(l), (std::vector<Polygon>{{{0, 0}, {2, 0}, {2, 1}, {1, 1}}, {{1, 1}, {1, 2}, {0, 2}, {0, 0}}}));
}

TEST(PolyDecomp, BothHitsOnOneEdgeSplitThroughANewPoint) {
  // The two edges at the dent (2, 1), extended, meet the bottom edge at x = 4/3 and x = 8/3. No
  // vertex lies between these hits, so the cut goes to their midpoint, the new point (2, 0).
  EXPECT_EQ(bayazit({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}),
            (std::vector<Polygon>{{{4, 0}, {4, 4}, {2, 1}, {2, 0}}, {{2, 1}, {0, 4}, {0, 0}, {2, 0}}}));
  const Polygon longer{{-1, 1}, {0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
  const auto pieces = bayazit(longer);
  ASSERT_EQ(pieces.size(), 2u);
  // Equal sums mean that the cut neither lost nor doubled any area.
  EXPECT_DOUBLE_EQ(signedArea(pieces[0]) + signedArea(pieces[1]), signedArea(longer));
}

TEST(PolyDecomp, DegenerateOutlinesDeliverNothing) {
  // Outlines with no area, whether too short, on one line or collapsed to a point, give an empty
  // result instead of an error. Coordinates that are not finite do the same below.
  const Polygon cases[] = {{}, {{1, 1}}, {{0, 0}, {3, 3}}, {{0, 0}, {1, 1}, {2, 2}, {5, 5}}, {{4, 4}, {4, 4}, {4, 4}}};
  for (const auto& c : cases) {
    EXPECT_TRUE(bayazit(c).empty());
    EXPECT_TRUE(decomposeConvex(c).empty());
  }
  EXPECT_TRUE(decomposeConvex(Polygon{{0, 0}, {1, 0}, {NAN, 1}}).empty());
  EXPECT_TRUE(decomposeConvex(Polygon{{0, 0}, {INFINITY, 0}, {1, 1}}).empty());
}

TEST(PolyDecomp, LargePiecesBecomeFansOfAtMostEightVertices) {
  Polygon circle;
  for (int i = 0; i < 30; ++i) circle.emplace_back(100 * std::cos(i * 0.2094395102), 100 * std::sin(i * 0.2094395102));
  const auto pieces = decomposeConvex(circle);
  // 30 vertices make a fan of 28 triangles. A run of 6 has 8 vertices, so there are four full runs
  // and one of 4 triangles.
  ASSERT_EQ(pieces.size(), 5u);  // 28 triangles of the fan in runs of 6
  double area = 0;
  for (const auto& p : pieces) {
    EXPECT_LE(p.size(), 8u);
    EXPECT_TRUE(isStrictlyConvex(p));
    area += signedArea(p);
  }
  EXPECT_NEAR(area, signedArea(circle), 1e-9);
}

TEST(PolyDecomp, ConvexTestRejectsStarsAndDents) {
  EXPECT_TRUE(isStrictlyConvex(Polygon{{0, 0}, {1, 0}, {0, 1}}));
  // A clockwise triangle is rejected, so a passing piece is known to have positive area.
  EXPECT_FALSE(isStrictlyConvex(Polygon{{0, 0}, {0, 1}, {1, 0}}));
  EXPECT_FALSE(isStrictlyConvex(Polygon{{0, 0}, {2, 0}, {1, 0.1}, {2, 2}}));
  // Each step turns by 144 degrees, 720 in total, so checking the turn directions alone would
  // accept it.
  Polygon pentagram;  // every turn to the left, but it winds around twice
  for (int i = 0; i < 5; ++i) pentagram.emplace_back(std::cos(i * 4 * M_PI / 5), std::sin(i * 4 * M_PI / 5));
  EXPECT_FALSE(isStrictlyConvex(pentagram));
}

// Random simple outlines (star-shaped around the origin, with random radii): the pieces are
// strictly convex, small enough, and cover exactly the outline's area.
TEST(PolyDecomp, RandomSimpleOutlinesAreCoveredByConvexPieces) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> radius(5, 100);
  for (int round = 0; round < 200; ++round) {
    const int n = 3 + static_cast<int>(random() % 40);
    Polygon outline;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      const double r = radius(random);
      // Rounding to whole numbers can make neighbours coincide or line up, so the clean-up of such
      // vertices is exercised too.
      outline.emplace_back(std::round(r * std::cos(a)), std::round(r * std::sin(a)));
    }
    // Odd rounds run clockwise. The pieces must still come out with positive area, which is why
    // the outline's area is taken as an absolute value.
    if (round % 2) std::reverse(outline.begin(), outline.end());
    double area = 0;
    for (const auto& p : decomposeConvex(outline)) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_TRUE(isStrictlyConvex(p));
      area += signedArea(p);
    }
    EXPECT_NEAR(area, std::fabs(signedArea(outline)), 1e-6 * std::fabs(signedArea(outline))) << "round " << round;
  }
}

TEST(PolyDecomp, SelfCrossingOutlinesEnd) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> coordinate(-20, 20);
  for (int round = 0; round < 500; ++round) {
    // From 3 to 32 random points, which may repeat or cross. Area is not compared, because the
    // signed sum of a crossing outline is not the area it covers. What counts is that the call
    // returns and its pieces are well formed.
    Polygon outline(3 + random() % 30);
    for (auto& p : outline) p = Point(coordinate(random), coordinate(random));
    for (const auto& p : decomposeConvex(outline)) {
      EXPECT_LE(p.size(), 8u);
      EXPECT_TRUE(isStrictlyConvex(p));
    }
  }
}

}  // namespace
