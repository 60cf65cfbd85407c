#pragma once

// Easing curves: each turns a tween's linear progress t (0 at its start, 1 at its end) into eased
// progress. There are 45 of them, Linear and eleven kinds in the four variants In, Out, InOut and
// OutIn; every curve is its own stateless class with one operation, apply(). One shared instance of
// each lives in Easing for the whole run; callers pass those instead of making their own.
//
// Each curve evaluates its formula in one fixed order of operations, with its own end tests and
// guards, so that results are the same to the last bit wherever the standard sin/cos/exp/sqrt
// agree. The project builds with -ffp-contract=off for this reason: a fused multiply-add would
// change the last digits.

#include <memory>
#include <span>
#include <string_view>

#include "core/ClassInfo.h"
#include "core/Object.h"

namespace virelon::utils::motion {

// The named constants the curves compute with.
struct EasingConstants {
  static constexpr double PI = 3.141592653589793;
  static constexpr double PI_H = 1.5707963267948966;
  static constexpr double LN_2 = 0.6931471805599453;
  static constexpr double LN_2_10 = 6.931471805599453;  // 10 ln 2: e^(x * LN_2_10) = 2^(10x)
  static constexpr double overshoot = 1.70158;          // the back curves
  static constexpr double amplitude = 1;                // the elastic curves
  static constexpr double period = 0.0003;              // the elastic curves, on a time scale of 0.001
};

// Base of every curve. The plain base answers 0 for every t; it is only ever made by class name.
class EasingFunction : public core::Object {
  CORE_REFLECTED_CLASS()
  virtual double apply(double t) const;
};

// Every curve, in the order Easing declares and creates them: class name, then the name of its
// shared instance. The warp curves come Out before In, unlike the other kinds.
#define VIRELON_EASING_CURVES(X)                                                                      \
  X(Linear, linear)                                                                                   \
  X(SineIn, sineIn) X(SineOut, sineOut) X(SineInOut, sineInOut) X(SineOutIn, sineOutIn)               \
  X(QuadIn, quadIn) X(QuadOut, quadOut) X(QuadInOut, quadInOut) X(QuadOutIn, quadOutIn)               \
  X(CubicIn, cubicIn) X(CubicOut, cubicOut) X(CubicInOut, cubicInOut) X(CubicOutIn, cubicOutIn)       \
  X(QuartIn, quartIn) X(QuartOut, quartOut) X(QuartInOut, quartInOut) X(QuartOutIn, quartOutIn)       \
  X(QuintIn, quintIn) X(QuintOut, quintOut) X(QuintInOut, quintInOut) X(QuintOutIn, quintOutIn)       \
  X(ExpoIn, expoIn) X(ExpoOut, expoOut) X(ExpoInOut, expoInOut) X(ExpoOutIn, expoOutIn)               \
  X(CircIn, circIn) X(CircOut, circOut) X(CircInOut, circInOut) X(CircOutIn, circOutIn)               \
  X(BounceIn, bounceIn) X(BounceOut, bounceOut) X(BounceInOut, bounceInOut)                           \
  X(BounceOutIn, bounceOutIn)                                                                         \
  X(BackIn, backIn) X(BackOut, backOut) X(BackInOut, backInOut) X(BackOutIn, backOutIn)               \
  X(ElasticIn, elasticIn) X(ElasticOut, elasticOut) X(ElasticInOut, elasticInOut)                     \
  X(ElasticOutIn, elasticOutIn)                                                                       \
  X(WarpOut, warpOut) X(WarpIn, warpIn) X(WarpInOut, warpInOut) X(WarpOutIn, warpOutIn)

#define VIRELON_DECLARE_CURVE(Class, instance)   \
  class Class final : public EasingFunction {    \
    CORE_REFLECTED_CLASS()                       \
    double apply(double t) const override;       \
  };
VIRELON_EASING_CURVES(VIRELON_DECLARE_CURVE)
#undef VIRELON_DECLARE_CURVE

// The shared curve instances, created together on first use, in declaration order, and kept for
// the whole run (a game restart keeps them).
class Easing {
 public:
#define VIRELON_DECLARE_INSTANCE(Class, instance) static const std::shared_ptr<Class>& instance();
  VIRELON_EASING_CURVES(VIRELON_DECLARE_INSTANCE)
#undef VIRELON_DECLARE_INSTANCE

  struct Entry {
    std::string_view name;  // "linear", "sineIn", ...
    std::shared_ptr<EasingFunction> curve;
  };
  // All 45 instances in declaration order.
  static std::span<const Entry> all();
  // The instance of that static's name ("elasticOut"), or null.
  static std::shared_ptr<EasingFunction> byName(std::string_view name);
};

// Registers EasingFunction and the 45 curve classes under "virelon.utils.motion.<Class>".
void registerEasingClasses(core::ClassRegistry& registry);

}  // namespace virelon::utils::motion
