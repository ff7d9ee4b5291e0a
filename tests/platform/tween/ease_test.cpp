/*
 * Checks the easing curves, which map a time fraction to a progress fraction. One test holds every
 * listed curve to the same end points and clamping, one compares single curves with values worked
 * out by hand, and one checks the symmetry of the in-out curves. The curve number is traced, so a
 * failure inside a loop tells which curve broke.
 */
#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

// A curve left out of this list escapes the end-point test.
constexpr Ease kAll[] = {
    Ease::Linear,    Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,     Ease::InOutCubic, Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart, Ease::InQuint,   Ease::OutQuint,     Ease::InOutQuint, Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo, Ease::InCirc,     Ease::OutCirc,      Ease::InOutCirc, Ease::InBack,    Ease::OutBack,
    Ease::InOutBack, Ease::InElastic,  Ease::OutElastic,   Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce};

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOneAndClampsOutside) {
  for (Ease e : kAll) {
    SCOPED_TRACE(static_cast<int>(e));
    // Exact comparison: a tween must land on its end value, not a rounding error away from it.
    EXPECT_EQ(EaseValue(e, 0), 0.0f);
    EXPECT_EQ(EaseValue(e, 1), 1.0f);
    EXPECT_EQ(EaseValue(e, -0.5f), 0.0f);
    EXPECT_EQ(EaseValue(e, 2), 1.0f);
    // NaN fails every comparison, so clamping has to catch it explicitly to give the start value.
    EXPECT_EQ(EaseValue(e, std::nanf("")), 0.0f);
    // Close to the ends the curves are continuous (no jump left for the last frame).
    EXPECT_NEAR(EaseValue(e, 1e-6f), 0.0f, 0.01f);
    // InCirc is steep here: 1 - sqrt(1 - t²) is about 0.9986, still within the tolerance.
    EXPECT_NEAR(EaseValue(e, 1 - 1e-6f), 1.0f, 0.01f);
  }
}

TEST(EaseTest, KnownMidpoints) {
  // OutQuad at 0.25 is 1 - 0.75² = 0.4375. Back and elastic curves leave the 0 to 1 range on
  // purpose, so results must not be clamped.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::OutQuad, 0.25f, 0.4375f},    {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},     {Ease::InQuint, 0.5f, 0.03125f},   {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InSine, 0.5f, 0.29289322f},  {Ease::InExpo, 0.5f, 0.03125f},    {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 0.13397460f},  {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InElastic, 0.5f, -0.015625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(EaseTest, InOutCurvesAreSymmetricAboutTheMiddle) {
  const Ease inOut[] = {Ease::InOutSine,  Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart,   Ease::InOutQuint,
                        Ease::InOutExpo,  Ease::InOutCirc, Ease::InOutBack,  Ease::InOutElastic, Ease::InOutBounce};
  for (Ease e : inOut) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5f);
    // For InOutQuad, 0.1 gives 2 × 0.1² = 0.02 and 0.9 gives 0.98, which add up to 1.
    for (float t : {0.1f, 0.2f, 0.35f})
      EXPECT_NEAR(EaseValue(e, t) + EaseValue(e, 1 - t), 1.0f, 1e-4f);
  }
}

}  // namespace
}  // namespace korvane
