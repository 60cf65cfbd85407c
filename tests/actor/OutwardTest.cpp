// The mover's trial coordinates: the scalar and the paired rounding against std::ceil and
// std::floor, to the bit (the sign of a zero included), over ties, fractions next to whole
// numbers, the edge of 2^52 where doubles stop having fractions, huge values, the infinities and
// NaN.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "virelon/models/actor/Outward.h"

namespace {

using virelon::models::outward;
using virelon::models::outwardPair;

// std::ceil for a step forward, std::floor otherwise.
double expected(double v, double step) { return step > 0 ? std::ceil(v) : std::floor(v); }

void expectSame(double got, double want, double v, double step, const char* what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what << " v=" << v << " step=" << step;
  } else {
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << what << " v=" << v << " step=" << step << " got " << got << " want " << want;
  }
}

TEST(Outward, ScalarAndPairedRoundingMatchCeilAndFloorToTheBit) {
  const double two52 = 0x1p52, inf = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,
                                0.3,
                                0.5,
                                1.0,
                                1.5,
                                2.5,
                                3.0,
                                std::nextafter(1.0, 0.0),
                                std::nextafter(1.0, 2.0),
                                0.49999999999999994,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                1e6 + 0.5,
                                two52 - 0.5,
                                std::nextafter(two52, 0.0),
                                two52,
                                two52 + 1,
                                0x1p53 + 2,
                                1e300,
                                std::numeric_limits<double>::max(),
                                inf};
  for (size_t i = 0, n = values.size(); i < n; ++i) values.push_back(-values[i]);
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  const double steps[] = {1, 0.25, -1, -0.25};
  for (double v : values) {
    for (double step : steps) {
      expectSame(outward(v, step), expected(v, step), v, step, "outward");
      // Each lane on its own, whatever the other holds and whichever way it steps.
      for (double other : {0.5, -2.5, inf}) {
        for (double otherStep : {1.0, -1.0}) {
          const auto [x, y] = outwardPair(v, step, other, otherStep);
          expectSame(x, expected(v, step), v, step, "outwardPair x");
          expectSame(y, expected(other, otherStep), other, otherStep, "outwardPair y");
          const auto [x2, y2] = outwardPair(other, otherStep, v, step);
          expectSame(y2, expected(v, step), v, step, "outwardPair y");
          expectSame(x2, expected(other, otherStep), other, otherStep, "outwardPair x");
        }
      }
    }
  }
  // The scalar form floors for a zero step.
  expectSame(outward(0.5, 0), 0.0, 0.5, 0, "outward");
  expectSame(outward(-0.5, 0), -1.0, -0.5, 0, "outward");
}

}  // namespace
