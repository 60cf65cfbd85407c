/*
 * Checks the geometry and colour value types with small numbers that can be worked out by hand.
 * Rotated and inverted results are compared with a small tolerance, the others exactly. Each test
 * builds its own values, so the tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/display/BlendMode.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"

namespace platform {
namespace {

TEST(Geometry, MatrixOperationsApplyInCallOrder) {
  Matrix m;
  m.translate(10, 0);
  m.scale(2, 3);
  EXPECT_EQ(m.transformPoint({1, 1}), Point(22, 3)) << "translated first, then scaled";
  Matrix r;
  r.rotate(M_PI / 2);
  r.translate(5, 0);
  Point p = r.transformPoint({1, 0});
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 1, 1e-12);
  Matrix a(2, 0, 0, 2, 1, 1), b(1, 0, 0, 1, 10, 0);
  // a runs first: (1, 1) becomes (3, 3), and b then moves it by 10 to (13, 3).
  EXPECT_EQ(a.then(b).transformPoint({1, 1}), Point(13, 3));
}

TEST(Geometry, InvertAndSingularMatrices) {
  Matrix m(2, 1, -1, 3, 5, 7);
  Matrix inv = m.inverted();
  Point q = inv.transformPoint(m.transformPoint({3, -2}));
  EXPECT_NEAR(q.x, 3, 1e-12);
  EXPECT_NEAR(q.y, -2, 1e-12);
  Matrix s(0, 0, 0, 0, 4, 4);
  EXPECT_FALSE(s.invert());
  // A failed invert still changes the matrix: the zero scale terms stay and the translation is
  // negated.
  EXPECT_EQ(s, Matrix(0, 0, 0, 0, -4, -4));
}

TEST(Geometry, GradientBoxMapsTheRampOntoTheBox) {
  Matrix g;
  g.createGradientBox(200, 100, M_PI / 2, 0, 0);
  // The ramp's ends (-819.2 and 819.2 along x) land on the top and bottom of the box.
  Point top = g.transformPoint({-819.2, 0}), bottom = g.transformPoint({819.2, 0});
  EXPECT_NEAR(top.x, 100, 1e-9);
  EXPECT_NEAR(top.y, 0, 1e-9);
  EXPECT_NEAR(bottom.y, 100, 1e-9);
}

TEST(Geometry, PointsAndRectangles) {
  Point p(3, 4);
  EXPECT_EQ(p.length(), 5);
  p.normalize(10);
  EXPECT_EQ(p, Point(6, 8));
  Point z;
  z.normalize(5);
  EXPECT_EQ(z, Point(0, 0)) << "a zero vector stays zero";
  EXPECT_EQ(Point(1, -2.5).toString(), "(x=1, y=-2.5)");
  Rectangle a(0, 0, 10, 10), b(5, 5, 10, 10);
  EXPECT_EQ(a.intersection(b), Rectangle(5, 5, 5, 5));
  EXPECT_EQ(a.unite(b), Rectangle(0, 0, 15, 15));
  EXPECT_TRUE(a.intersection(Rectangle(10, 0, 5, 5)).isEmpty());
  // An empty rectangle adds nothing to a union; counted as a point at the origin it would stretch
  // b to (0, 0, 15, 15).
  EXPECT_EQ(Rectangle().unite(b), b);
}

TEST(Geometry, ColorTransformConcatAndApply) {
  ColorTransform outer(0.5, 1, 1, 0.5, 10, 0, 0, 0), inner(1, 1, 1, 0.5, 20, 0, 0, 0);
  ColorTransform c = outer;
  c.concat(inner);
  // inner applies first: red 0 becomes 20, then 20 * 0.5 + 10 gives 20. The opposite order would
  // give 30.
  EXPECT_EQ(c.apply(0xFF000000), outer.apply(inner.apply(0xFF000000)));
  EXPECT_EQ(c.alphaMultiplier, 0.25);
  // 128 * 2 is 256, clamped to 255; green is 256 - 300 = -44, clamped to 0.
  EXPECT_EQ(ColorTransform(2, 2, 2, 1, 0, -300, 0, 0).apply(0xFF808080), 0xFFFF00FFu) << "clamped";
}

TEST(Geometry, BlendModeNumbersAndNames) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"add", 0},       {"alpha", 1},    {"darken", 2},  {"difference", 3}, {"erase", 4},
               {"hardlight", 5}, {"invert", 6},   {"layer", 7},   {"lighten", 8},    {"multiply", 9},
               {"normal", 10},   {"overlay", 11}, {"screen", 12}, {"shader", 13},    {"subtract", 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(blendModeFromName(c.name), blendModeFromNumber(c.number)) << c.name;
    EXPECT_EQ(blendModeName(BlendMode(c.number)), c.name);
  }
  EXPECT_FALSE(blendModeFromNumber(15));
  EXPECT_FALSE(blendModeFromNumber(-1));
  EXPECT_FALSE(blendModeFromName("Normal"));
}

}  // namespace
}  // namespace platform
