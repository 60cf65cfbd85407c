#pragma once
// The mover's trial coordinates: the next whole pixel in the direction of travel.
#include <emmintrin.h>

#include <cmath>
#include <cstdint>

namespace virelon::models {

// std::ceil(v) for a step forward and std::floor(v) otherwise, worked out inline (without SSE4.1
// both are calls into the maths library, which cost the mover its registers around each; it
// takes one or more a step for every actor). Exact for every double: from 2^52 on a double is
// whole already (as are the infinities, and a NaN stays one), below that the truncated value is
// one off at most, and the result has the sign of v, as a zero from either function has.
// (Always inline: a call would cost the mover its registers as the maths library's would.)
[[gnu::always_inline]] inline double outward(double v, double step) {
  if (!(std::fabs(v) < 0x1p52)) return v;
  const double t = double(int64_t(v));
  const double whole = step > 0 ? (t < v ? t + 1 : t) : (t > v ? t - 1 : t);
  return std::copysign(whole, v);
}

struct OutwardPair {
  double x, y;
};

// outward(x, stepX) and outward(y, stepY) in one pass of SSE2 instructions, to the bit the same
// for steps other than zero (a zero step moves nothing, so the mover never reads its answer:
// here a step counts as forward by its sign bit alone). A floor is a ceiling of the negated
// value, negated again, so a lane stepping back works on -v. Below 2^52, adding 2^52 with the
// value's sign and taking it off again leaves a whole number less than one away from the value,
// whatever the rounding mode, and one is added where that falls short; from 2^52 on (the
// infinities and NaN too) nothing is added, the value being its own answer. The sign is the
// value's, a zero's too.
[[gnu::always_inline]] inline OutwardPair outwardPair(double x, double stepX, double y, double stepY) {
  const __m128d sign = _mm_set1_pd(-0.0), two52 = _mm_set1_pd(0x1p52);
  const __m128d flip = _mm_and_pd(_mm_set_pd(stepY, stepX), sign);
  const __m128d w = _mm_xor_pd(_mm_set_pd(y, x), flip);
  const __m128d wSign = _mm_and_pd(w, sign);
  const __m128d small = _mm_cmplt_pd(_mm_andnot_pd(sign, w), two52);
  const __m128d shift = _mm_and_pd(small, _mm_or_pd(two52, wSign));
  const __m128d near = _mm_sub_pd(_mm_add_pd(w, shift), shift);
  // The comparison's all-ones lanes, read as whole numbers, are -1: taken off, they add one.
  const __m128i fellShort = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(near, w)), _MM_SHUFFLE(3, 3, 2, 0));
  const __m128d ceiling = _mm_sub_pd(near, _mm_cvtepi32_pd(fellShort));
  const __m128d out = _mm_xor_pd(_mm_or_pd(_mm_andnot_pd(sign, ceiling), wSign), flip);
  return {_mm_cvtsd_f64(out), _mm_cvtsd_f64(_mm_unpackhi_pd(out, out))};
}

}  // namespace virelon::models
