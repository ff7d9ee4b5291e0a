/*
 * EaseValue settles both ends first, so each formula sees t strictly between 0 and 1; a NaN counts
 * as the start and gives 0. The power curves share the Pow helpers, and the bounce curves are all
 * mirrored or halved from OutBounce. Back and elastic curves leave 0..1 on the way, so callers
 * must accept values outside it.
 */
#include "platform/tween/ease.h"

#include <cmath>

#include "platform/core/math.h"

namespace korvane {
namespace {

// The classic easing equations in their normalized form (t and the result both in 0..1).
constexpr float kBack = 1.70158f;             // overshoot of the back curves, about 10 %
// About 2.595: this makes a half curve overshoot by about 20 %, which is 10 % of the whole once
// the half is scaled to half height.
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot for each half of in-out
constexpr float kElastic = 2 * kPi / 3;       // elastic period 0.3 of the tween
// Period 4.5 / 20 = 0.225 of the tween, or 0.45 of each half.
constexpr float kElasticInOut = 2 * kPi / 4.5f;

float Pow(float x, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}
float InPow(float t, int n) { return Pow(t, n); }
float OutPow(float t, int n) { return 1 - Pow(1 - t, n); }
float InOutPow(float t, int n) {
  // The factor 2^(n-1) makes the halves meet at 0.5. For n = 2, t = 0.25 gives 2 * 0.0625 = 0.125
  // and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
  return t < 0.5f ? Pow(2.0f, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

float OutBounce(float t) {
  // n is d squared, so the first arc reaches 1 exactly at t = 1/d. The later arcs dip to 0.75,
  // 0.9375 and 0.984375 and touch 1 where they join: t = 0.5 falls in the second and gives about
  // 0.766.
  constexpr float n = 7.5625f, d = 2.75f;
  auto arc = [&](float centre, float base) { return n * (t - centre) * (t - centre) + base; };
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return arc(1.5f / d, 0.75f);
  if (t < 2.5f / d) return arc(2.25f / d, 0.9375f);
  return arc(2.625f / d, 0.984375f);
}

}  // namespace

float EaseValue(Ease ease, float t) {
  // The end points are exact for every curve, so a finished tween sits exactly on its end value.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return InPow(t, 2);
    case Ease::OutQuad: return OutPow(t, 2);
    case Ease::InOutQuad: return InOutPow(t, 2);
    case Ease::InCubic: return InPow(t, 3);
    case Ease::OutCubic: return OutPow(t, 3);
    case Ease::InOutCubic: return InOutPow(t, 3);
    case Ease::InQuart: return InPow(t, 4);
    case Ease::OutQuart: return OutPow(t, 4);
    case Ease::InOutQuart: return InOutPow(t, 4);
    case Ease::InQuint: return InPow(t, 5);
    case Ease::OutQuint: return OutPow(t, 5);
    case Ease::InOutQuint: return InOutPow(t, 5);
    // At t = 0 this alone would give 2^-10, about 0.001; the early return supplies the exact 0.
    case Ease::InExpo: return std::exp2(10 * t - 10);
    case Ease::OutExpo: return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo: return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    // Needs t within -1..1, or the root is of a negative number; the end checks ensure it.
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - Pow(-2 * t + 2, 2)) + 1) / 2;
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: return 1 + (kBack + 1) * Pow(t - 1, 3) + kBack * Pow(t - 1, 2);
    case Ease::InOutBack:
      return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                      : (Pow(2 * t - 2, 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
    case Ease::InElastic: return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
    case Ease::OutElastic: return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2
                      : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2 + 1;
    // OutBounce turned round in time and value: t = 0.5 gives 1 - 0.766 = 0.234.
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // Reached only by a value with no case above, which then runs linearly.
  return t;
}

}  // namespace korvane
