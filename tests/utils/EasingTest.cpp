/*
 * Checks the easing curves, functions that map a time from 0 to 1 onto progress that starts at 0
 * and ends at 1. Curves are shared instances in an ordered table, reached by name, through typed
 * accessors, or as new objects created by a class registry. A small helper looks a curve up and
 * applies it, and tables of sample points feed it. The tests cover quarter points, both ends,
 * jumps inside the range and times outside it.
 */
#include "virelon/utils/motion/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ClassInfo.h"

namespace {

using namespace virelon::utils::motion;

// Looks a curve up and applies it. An unknown name records a failure and returns NaN, which equals
// nothing, so the caller's own check fails too instead of a null pointer being followed.
double at(std::string_view curve, double t) {
  auto f = Easing::byName(curve);
  EXPECT_NE(f, nullptr) << curve;
  return f ? f->apply(t) : std::nan("");
}

TEST(Easing, InstancesInDeclarationOrder) {
  std::vector<std::string> names;
  for (const auto& e : Easing::all()) names.emplace_back(e.name);
  // Linear plus 11 families of four makes 45. This has to stop the test on failure, because the
  // fixed indices and the step back from the end rely on it.
  ASSERT_EQ(names.size(), 45u);
  EXPECT_EQ(names[0], "linear");
  EXPECT_EQ(names[1], "sineIn");
  EXPECT_EQ(names[5], "quadIn");
  EXPECT_EQ(names[40], "elasticOutIn");
  // Warp comes Out, In, InOut, OutIn.
  EXPECT_EQ((std::vector<std::string>(names.end() - 4, names.end())),
            (std::vector<std::string>{"warpOut", "warpIn", "warpInOut", "warpOutIn"}));
  // The typed statics are the shared instances.
  EXPECT_EQ(Easing::elasticOut().get(), Easing::byName("elasticOut").get());
  EXPECT_EQ(Easing::linear().get(), Easing::all()[0].curve.get());
}

TEST(Easing, EveryCurveIsExactlyZeroAtZeroAndOneAtOne) {
  for (const auto& e : Easing::all()) {
    // Exact equality matters, since an animation should start and finish precisely on its end
    // values. The exponential formula alone would start at 2^-10, so the ends need their own
    // answers.
    EXPECT_EQ(e.curve->apply(0), 0) << e.name;
    EXPECT_EQ(e.curve->apply(1), 1) << e.name;
  }
}

TEST(Easing, SampleValues) {
  // Expected values at a quarter, a half and three quarters. The OutIn curves run Out at double
  // speed in the first half and In in the second: cubicOutIn at 0.25 is (1 - 0.5^3) / 2 = 0.4375,
  // and at 0.75 it is 0.5 + 0.5^3 / 2 = 0.5625.
  const struct {
    const char* curve;
    double q1, half, q3;
  } cases[] = {
      {"sineIn", 0.0761204675, 0.2928932188, 0.6173165676},
      {"sineOutIn", 0.3535533906, 0.5, 0.6464466094},
      {"quadInOut", 0.125, 0.5, 0.875},
      {"cubicOutIn", 0.4375, 0.5, 0.5625},
      {"quartOutIn", 0.46875, 0.5, 0.53125},
      {"quintIn", 0.0009765625, 0.03125, 0.2373046875},
      {"expoIn", 0.0055242717, 0.03125, 0.1767766953},
      {"expoOutIn", 0.484375, 0.5, 0.515625},
      {"circIn", 0.0317541634, 0.1339745962, 0.3385621722},
      {"circInOut", 0.0669872981, 0.5, 0.9330127019},
      {"bounceOut", 0.47265625, 0.765625, 0.97265625},
      {"bounceIn", 0.02734375, 0.234375, 0.52734375},
      {"bounceOutIn", 0.3828125, 0.5, 0.6171875},
      {"backIn", -0.0641365625, -0.0876975, 0.1825903125},
      {"backOut", 0.8174096875, 1.0876975, 1.0641365625},
      {"backInOut", -0.09968184375, 0.5, 1.09968184375},
      {"backOutIn", 0.54384875, 0.5, 0.45615125},
      {"elasticIn", -0.0055242717, -0.015625, 0.0883883476},
      {"elasticOut", 0.9116116524, 1.015625, 1.0055242717},
      {"elasticInOut", -0.0078125, 0.5, 1.0078125},
      {"elasticOutIn", 0.5078125, 0.5, 0.4921875},
      {"warpInOut", 0, 1, 1},
      {"warpOutIn", 0.5, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    // The table is rounded to about ten decimals, so exact comparison would fail for the
    // irrational values.
    EXPECT_NEAR(at(c.curve, 0.25), c.q1, 1e-10) << c.curve;
    EXPECT_NEAR(at(c.curve, 0.5), c.half, 1e-10) << c.curve;
    EXPECT_NEAR(at(c.curve, 0.75), c.q3, 1e-10) << c.curve;
  }
  // Curves made of + - * alone hit dyadic values exactly.
  EXPECT_EQ(at("quadInOut", 0.25), 0.125);
  EXPECT_EQ(at("quintIn", 0.75), 0.2373046875);
  // 7.5625 * 0.25^2 = 0.47265625, with no rounding at any step.
  EXPECT_EQ(at("bounceOut", 0.25), 0.47265625);
  EXPECT_EQ(at("bounceOutIn", 0.75), 0.6171875);
  EXPECT_EQ(at("cubicOutIn", 0.25), 0.4375);
}

TEST(Easing, DiscontinuitiesAndSteps) {
  // The doubles directly beside 0.5 expose jumps. For expoOutIn the left side ends at (1 - 2^-10)
  // / 2, about 0.49951, the right side starts at about 0.50049, and the midpoint itself answers
  // 0.5.
  const double below = std::nextafter(0.5, 0.0), above = std::nextafter(0.5, 1.0);
  EXPECT_EQ(at("expoOutIn", 0.5), 0.5);
  EXPECT_NEAR(at("expoOutIn", below), 0.49951, 1e-5);
  EXPECT_NEAR(at("expoOutIn", above), 0.50049, 1e-5);
  EXPECT_EQ(at("elasticOutIn", 0.5), 0.5);
  EXPECT_NEAR(at("elasticOutIn", below), 0.50024, 1e-5);
  EXPECT_NEAR(at("elasticOutIn", above), 0.49976, 1e-5);
  EXPECT_EQ(at("warpInOut", 0.5), 1);
  EXPECT_EQ(at("warpInOut", below), 0);
  // The warp curves are steps: Out jumps right after 0, In waits until 1, InOut switches at 0.5
  // itself, and OutIn rests at 0.5 in between.
  EXPECT_EQ(at("warpOut", 0.000000001), 1);
  EXPECT_EQ(at("warpIn", 0.999999), 0);
  EXPECT_EQ(at("warpOutIn", 1e-9), 0.5);
  EXPECT_NEAR(at("expoIn", 4.9e-324), 0.0009765625, 1e-15);  // 2^-10 just above 0
}

TEST(Easing, OutsideTheUnitRange) {
  // Times are not clamped to the range, so quadIn(-1) is a plain square. The circular curves need
  // a fallback where their root turns negative: circIn at 1.5 would take the root of 1 - 2.25, and
  // the expected answer is 0, not NaN.
  const struct {
    const char* curve;
    double t, expected;
  } guarded[] = {
      {"circIn", 1.5, 0},       {"circIn", -1.5, 0},      {"circOut", -0.1, 0},
      {"circOut", 2.5, 0},      {"circInOut", 2, 0.5},    {"circInOut", -1, 0.5},
      {"circOutIn", -1, 0},     {"circOutIn", 1.5, 1},    {"quadIn", -1, 1},
      {"warpOut", -3, 0},       {"warpIn", 7, 1},         {"warpOutIn", 2, 1},
  };
  for (const auto& c : guarded) EXPECT_EQ(at(c.curve, c.t), c.expected) << c.curve << "(" << c.t << ")";
  // Still a real root although the time is past 1: sqrt(1 - 0.5^2).
  EXPECT_NEAR(at("circOut", 1.5), 0.8660254038, 1e-10);
  EXPECT_NEAR(at("bounceOut", 1.2), 1.44, 0.01);
  // The overshoot formula simply continues: 4 * (2.70158 * 2 - 1.70158) = 14.80632.
  EXPECT_NEAR(at("backIn", 2), 14.80632, 1e-12);
}

TEST(Easing, ReachableByName) {
  core::ClassRegistry registry;
  registerEasingClasses(registry);
  // The 45 curves and the base class, which can be created as well.
  EXPECT_EQ(registry.size(), 46u);
  auto bounce = registry.create("virelon.utils.motion.BounceOut");
  ASSERT_NE(bounce, nullptr);
  EXPECT_EQ(bounce->callMethod("apply", {core::Value(0.25)}), core::Value(0.47265625));
  // A null argument counts as 0.
  EXPECT_EQ(registry.create("virelon.utils.motion.CubicOutIn")->callMethod("apply", {core::Value()}),
            core::Value(0.0));
  // The plain base answers 0 for every t.
  auto base = registry.create("virelon.utils.motion.EasingFunction");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->callMethod("apply", {core::Value(0.7)}), core::Value(0.0));
}

}  // namespace
