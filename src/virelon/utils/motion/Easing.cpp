/*
 * Computes the easing curves and makes them reachable as shared objects, by name and through class
 * tables. Each apply works from t and compile-time constants alone; the bounce and elastic kinds
 * share the helpers bounce() and wave(). The two-part curves mostly double t and run a one-way
 * formula over each half. Below the formulas, the one list VIRELON_EASING_CURVES is expanded again
 * and again, into class infos, instance members, accessors, the name table and registration, so
 * these stay in step. Instances and class infos are function-local statics, built on first use, so
 * no start-up order is needed.
 */
#include "virelon/utils/motion/Easing.h"

#include <array>
#include <cmath>

namespace virelon::utils::motion {
namespace {

using C = EasingConstants;

// Constants derived from EasingConstants, each the exact double result of the computation shown.
constexpr double kBackS = C::overshoot + 1;                   // 2.70158
constexpr double kBackInOutS = C::overshoot * 1.525;          // 2.5949095
constexpr double kBackInOutS1 = C::overshoot * 1.525 + 1;     // 3.5949095
constexpr double kExpoOutInRate = 2 * C::LN_2_10;             // 13.862943611198906
constexpr double kTwoPi = 2 * C::PI;                          // 6.283185307179586
// A quarter period of shift makes wave(0) = sin(-pi/2) = -1, which lets ElasticOut start at -1 * 1
// + 1 = 0. At the other end wave(1) is about 0.5, not 0, so the elastic curves need exact end
// tests.
constexpr double kElasticShift = C::period / 4;               // 0.000075
constexpr double kElasticScale = 0.001;

// Bounce: four parabolic arcs of width 1/2.75, 1/2.75, 0.5/2.75 and 0.25/2.75.
constexpr double kBounceK = 7.5625;
constexpr double kBounceLimit1 = 1 / 2.75;
constexpr double kBounceLimit2 = 2 / 2.75;
constexpr double kBounceLimit3 = 2.5 / 2.75;
// Each centre is the midpoint of its arc, where the curve dips lowest: to 0.75, 0.9375 and
// 0.984375. At the limits neighbouring arcs both reach 1, for example 7.5625 * (0.5 / 2.75)^2 +
// 0.75 = 1, so the curve has no jump there.
constexpr double kBounceCentre2 = 1.5 / 2.75;
constexpr double kBounceCentre3 = 2.25 / 2.75;
constexpr double kBounceCentre4 = 2.625 / 2.75;

// Exact comparison is intended: the build stops if a changed constant or a reordered computation
// moves one of these results by even one bit.
static_assert(kBackS == 2.70158 && kBackInOutS == 2.5949095 && kBackInOutS1 == 3.5949095);
static_assert(kExpoOutInRate == 13.862943611198906 && kTwoPi == 6.283185307179586);
static_assert(kBounceLimit1 == 0.36363636363636365 && kBounceCentre4 == 0.9545454545454546);

// No test for x outside 0..1: below 0 the first arc applies, above 1 the last.
double bounce(double x) {
  if (x < kBounceLimit1) return x * kBounceK * x;
  if (x < kBounceLimit2) {
    const double a = x - kBounceCentre2;
    return a * kBounceK * a + 0.75;
  }
  if (x < kBounceLimit3) {
    const double a = x - kBounceCentre3;
    return a * kBounceK * a + 0.9375;
  }
  const double a = x - kBounceCentre4;
  return a * kBounceK * a + 0.984375;
}

// The elastic wave: a sine of period 0.3 in t, shifted by 0.075, amplitude 1.
double wave(double x) { return std::sin((x * kElasticScale - kElasticShift) * kTwoPi / C::period); }

}  // namespace

double EasingFunction::apply(double) const { return 0; }

double Linear::apply(double t) const { return t; }

// ---- sine ----
double SineIn::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  return 1 - std::cos(t * C::PI_H);
}
double SineOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  return std::sin(t * C::PI_H);
}
double SineInOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  return (std::cos(t * C::PI) - 1) * -0.5;
}
double SineOutIn::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double u = t + t;
  // The first half is SineOut squeezed into 0..0.5, the second SineIn squeezed into 0.5..1. At t =
  // 0.25 the result is sin(pi/4) * 0.5, about 0.354; at 0.75 it is 1 - cos(pi/4) * 0.5, about
  // 0.646.
  if (t < 0.5) return std::sin(u * C::PI_H) * 0.5;
  const double v = u - 1;
  return 1 - std::cos(v * C::PI_H) * 0.5;
}

// ---- quadratic ----
double QuadIn::apply(double t) const { return t * t; }
// Equal to 1 - (1 - t)^2 in exact arithmetic, so t = 0.5 gives 0.75.
double QuadOut::apply(double t) const { return -((t - 2) * t); }
double QuadInOut::apply(double t) const {
  const double u = t + t;
  if (t < 0.5) return u * t;
  const double a = t - 1;
  const double s = a * a;
  return 1 - (s + s);
}
double QuadOutIn::apply(double t) const {
  const double u = t + t;
  if (t < 0.5) return (u * -0.5) * (u - 2);
  const double v = u - 1;
  return v * 0.5 * v + 0.5;
}

// ---- cubic ----
double CubicIn::apply(double t) const { return t * t * t; }
double CubicOut::apply(double t) const {
  const double a = t - 1;
  return a * a * a + 1;
}
double CubicInOut::apply(double t) const {
  const double u = t + t;
  if (u < 1) return u * 0.5 * u * u;
  const double a = u - 2;
  return (a * a * a + 2) * 0.5;
}
double CubicOutIn::apply(double t) const {
  // v runs from -1 to 1 and an odd power keeps its sign, so one formula serves both halves: t =
  // 0.25 gives v = -0.5 and (-0.125 + 1) * 0.5 = 0.4375.
  const double v = t + t - 1;
  return (v * v * v + 1) * 0.5;
}

// ---- quartic ----
double QuartIn::apply(double t) const {
  const double s = t * t;
  return s * s;
}
double QuartOut::apply(double t) const {
  const double a = t - 1;
  const double s = a * a;
  return 1 - s * s;
}
double QuartInOut::apply(double t) const {
  const double u = t + t;
  if (u < 1) {
    const double s = u * u;
    return s * 0.5 * s;
  }
  const double a = u - 2;
  const double s = a * a;
  return (s * s - 2) * -0.5;
}
double QuartOutIn::apply(double t) const {
  const double v = t + t - 1;
  const double s = v * v;
  // An even power loses the sign of v, so the halves need separate formulas: t = 0.25 gives 0.5 -
  // 0.03125 = 0.46875 and t = 0.75 gives 0.53125.
  if (t < 0.5) return 0.5 - s * 0.5 * s;
  return s * 0.5 * s + 0.5;
}

// ---- quintic ----
double QuintIn::apply(double t) const {
  const double s = t * t;
  return t * s * s;
}
double QuintOut::apply(double t) const {
  const double a = t - 1;
  const double s = a * a;
  return a * s * s + 1;
}
double QuintInOut::apply(double t) const {
  const double u = t + t;
  if (u < 1) {
    const double s = u * u;
    return u * 0.5 * s * s;
  }
  const double a = u - 2;
  const double s = a * a;
  return a * 0.5 * s * s + 1;
}
double QuintOutIn::apply(double t) const {
  const double v = t + t - 1;
  const double s = v * v;
  return (v * s * s + 1) * 0.5;
}

// ---- exponential ----
double ExpoIn::apply(double t) const {
  // The formula alone would give 2^-10, about 0.00098, at t = 0. No test is needed for t = 1,
  // where exp(0) is exactly 1.
  if (t == 0) return 0;
  return std::exp((t - 1) * C::LN_2_10);
}
double ExpoOut::apply(double t) const {
  // The mirror case of ExpoIn: here the end at 1 would stop at about 0.99902, while t = 0 gives
  // exactly 0.
  if (t == 1) return 1;
  return 1 - std::exp(t * -C::LN_2_10);
}
double ExpoInOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double u = t + t;
  const double v = u - 1;
  if (u < 1) return std::exp(v * C::LN_2_10) * 0.5;
  return (2 - std::exp(v * -C::LN_2_10)) * 0.5;
}
// The two halves meet with a jump at 0.5 (about 0.49951 below, 0.50049 above).
double ExpoOutIn::apply(double t) const {
  // The doubled rate fits the full ten halvings into half the time: t = 0.25 gives (1 - 2^-5) *
  // 0.5 = 0.484375.
  if (t < 0.5) return (1 - std::exp(t * -kExpoOutInRate)) * 0.5;
  if (t == 0.5) return 0.5;
  return (std::exp((t - 1) * kExpoOutInRate) + 1) * 0.5;
}

// ---- circular: the square root is guarded, outside its range a fixed value is answered ----
double CircIn::apply(double t) const {
  // Beyond these limits 1 - t * t is negative and the square root would be NaN. The fallback is
  // not a clamp: t = 1 gives 1, but anything above it gives 0.
  if (t < -1) return 0;
  if (t > 1) return 0;
  return 1 - std::sqrt(1 - t * t);
}
double CircOut::apply(double t) const {
  // (2 - t) * t is non-negative exactly for t in 0..2, so for t between 1 and 2 the curve comes
  // back down instead of holding 1.
  if (t < 0) return 0;
  if (t > 2) return 0;
  return std::sqrt((2 - t) * t);
}
double CircInOut::apply(double t) const {
  if (t < -0.5) return 0.5;
  if (t > 1.5) return 0.5;
  const double u = t + t;
  if (u < 1) return (std::sqrt(1 - u * u) - 1) * -0.5;
  const double a = u - 2;
  return (std::sqrt(1 - a * a) + 1) * 0.5;
}
double CircOutIn::apply(double t) const {
  // Unlike the other circular curves, this one holds its end values outside 0..1.
  if (t < 0) return 0;
  if (t > 1) return 1;
  const double v = t + t - 1;
  const double s = v * v;
  if (t < 0.5) return std::sqrt(1 - s) * 0.5;
  return (std::sqrt(1 - s) - 1 - 1) * -0.5;
}

// ---- bounce ----
double BounceIn::apply(double t) const { return 1 - bounce(1 - t); }
double BounceOut::apply(double t) const { return bounce(t); }
double BounceInOut::apply(double t) const {
  const double u = t + t;
  // Mirrored bounce in the first half, plain bounce in the second. bounce(0.5) is 0.765625, so t =
  // 0.25 gives about 0.1172 and t = 0.75 about 0.8828.
  if (t < 0.5) return (1 - bounce(1 - u)) * 0.5;
  const double v = u - 1;
  return bounce(v) * 0.5 + 0.5;
}
double BounceOutIn::apply(double t) const {
  const double u = t + t;
  if (t < 0.5) return bounce(u) * 0.5;
  const double v = u - 1;
  return (0.5 - bounce(1 - v) * 0.5) + 0.5;
}

// ---- back: overshoots; BackInOut uses the larger overshoot * 1.525 ----
double BackIn::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  // Negative while t is below overshoot / kBackS, about 0.63: t = 0.5 gives (1.35079 - 1.70158) *
  // 0.25, about -0.0877. Callers must accept results outside 0..1.
  return (t * kBackS - C::overshoot) * (t * t);
}
double BackOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double a = t - 1;
  return (a * a) * (a * kBackS + C::overshoot) + 1;
}
double BackInOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double u = t + t;
  if (u < 1) return (u * kBackInOutS1 - kBackInOutS) * (u * u) * 0.5;
  const double a = u - 2;
  return ((a * a) * (a * kBackInOutS1 + kBackInOutS) + 2) * 0.5;
}
double BackOutIn::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double v = t + t - 1;
  // The overshoot falls around the middle value, not the ends: t = 0.25 gives about 0.544, already
  // past 0.5, and t = 0.75 falls back to about 0.456.
  if (t < 0.5) return ((v * v) * (v * kBackS + C::overshoot) + 1) * 0.5;
  return (v * 0.5 * v) * (v * kBackS - C::overshoot) + 0.5;
}

// ---- elastic ----
double ElasticIn::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double a = t - 1;
  return -(wave(a) * std::exp(a * C::LN_2_10));
}
double ElasticOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  return wave(t) * std::exp(t * -C::LN_2_10) + 1;
}
double ElasticInOut::apply(double t) const {
  if (t == 0) return 0;
  if (t == 1) return 1;
  const double u = t + t;
  const double v = u - 1;
  // Both halves meet at 0.5, since wave(0) is -1: here -1 * 1 * -0.5, below -1 * 1 * 0.5 + 1.
  if (u < 1) return wave(v) * std::exp(v * C::LN_2_10) * -0.5;
  return wave(v) * std::exp(v * -C::LN_2_10) * 0.5 + 1;
}
double ElasticOutIn::apply(double t) const {
  const double u = t + t;
  if (t < 0.5) {
    if (t == 0) return 0;
    return wave(u) * (std::exp(u * -C::LN_2_10) * 0.5) + 0.5;
  }
  // Without this test the middle would be slightly off, because the wave has not died out there:
  // the formula below gives about 0.49976.
  if (t == 0.5) return 0.5;
  if (t == 1) return 1;
  const double a = u - 1 - 1;
  return 0.5 - wave(a) * (std::exp(a * C::LN_2_10) * 0.5);
}

// ---- warp: steps ----
double WarpOut::apply(double t) const { return t <= 0 ? 0 : 1; }
double WarpIn::apply(double t) const { return t < 1 ? 0 : 1; }
double WarpInOut::apply(double t) const { return t < 0.5 ? 0 : 1; }
double WarpOutIn::apply(double t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return 0.5;
}

// ---- class tables and shared instances ----

const core::ClassInfo& EasingFunction::staticClassInfo() {
  // apply is listed on the base alone. It is virtual, so a call through this member pointer
  // reaches the override of the actual curve.
  static const core::ClassInfo info = core::ClassBuilder<EasingFunction>("virelon.utils.motion.EasingFunction")
                                          .method("apply", &EasingFunction::apply)
                                          .factory()
                                          .build();
  return info;
}

// Passing the base's info as an argument makes sure it is built before the curve's own. The class
// name is pasted in as text, as in "virelon.utils.motion.SineIn", so renaming a class also changes
// its registered name.
#define VIRELON_DEFINE_CURVE_INFO(Class, instance)                                                      \
  const core::ClassInfo& Class::staticClassInfo() {                                                     \
    static const core::ClassInfo info =                                                                 \
        core::ClassBuilder<Class>("virelon.utils.motion." #Class, &EasingFunction::staticClassInfo())    \
            .factory()                                                                                  \
            .build();                                                                                   \
    return info;                                                                                        \
  }
VIRELON_EASING_CURVES(VIRELON_DEFINE_CURVE_INFO)
#undef VIRELON_DEFINE_CURVE_INFO

namespace {

struct Instances {
#define VIRELON_INSTANCE_MEMBER(Class, instance) std::shared_ptr<Class> instance = std::make_shared<Class>();
  VIRELON_EASING_CURVES(VIRELON_INSTANCE_MEMBER)
#undef VIRELON_INSTANCE_MEMBER
};

const Instances& instances() {
  // Initialised once, even if several threads arrive together, and const, so the pointers cannot
  // be replaced and the references handed out by the accessors stay valid.
  static const Instances all;
  return all;
}

}  // namespace

#define VIRELON_DEFINE_INSTANCE(Class, instance) \
  const std::shared_ptr<Class>& Easing::instance() { return instances().instance; }
VIRELON_EASING_CURVES(VIRELON_DEFINE_INSTANCE)
#undef VIRELON_DEFINE_INSTANCE

std::span<const Easing::Entry> Easing::all() {
// The names are string literals, so the views in the table never dangle; each entry shares
// ownership of the same instance its accessor returns.
#define VIRELON_ENTRY(Class, instance) Entry{#instance, instances().instance},
  static const Entry entries[] = {VIRELON_EASING_CURVES(VIRELON_ENTRY)};
#undef VIRELON_ENTRY
  return entries;
}

// A linear search with exact, case-sensitive matching: "sineIn" is found, while "SineIn" or an
// empty name gives null, which callers must check.
std::shared_ptr<EasingFunction> Easing::byName(std::string_view name) {
  for (const Entry& e : all())
    if (e.name == name) return e.curve;
  return nullptr;
}

void registerEasingClasses(core::ClassRegistry& registry) {
  // The base is added ahead of the curves that refer to it. Only class infos are touched here; the
  // shared instances are not created by this call.
  registry.add(EasingFunction::staticClassInfo());
#define VIRELON_REGISTER(Class, instance) registry.add(Class::staticClassInfo());
  VIRELON_EASING_CURVES(VIRELON_REGISTER)
#undef VIRELON_REGISTER
}

}  // namespace virelon::utils::motion
