/*
 * Samples the shake and punch curves directly, without an engine or frames. A shape and a time
 * from 0 to 1 give an offset, and the tests pick the times where a swing peaks, so the expected
 * sizes can be worked out by hand. Both curves must be back at zero at time 1.
 */
#include "platform/tween/vibration.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvane {
namespace {

TEST(VibrationTest, ShakesAlternateWithinTheirStrengthAndFadeOut) {
  ShakeShape s{{10, 0, -4}, 8, 0, true, 12345};
  // Peak k sits at t = k / 9 for 8 vibrations.
  for (int k = 1; k <= 8; ++k) {
    Vector3 p = ShakeOffset(s, static_cast<float>(k) / 9);
    // The peaks shrink evenly from 8/8 to 1/8, with odd ones along the strength and even ones
    // against it: the eighth has x = −10 / 8 = −1.25.
    float size = static_cast<float>(8 - k + 1) / 8;
    float sign = k % 2 ? 1.0f : -1.0f;
    EXPECT_NEAR(p.x, 10 * size * sign, 1e-3f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_NEAR(p.z, -4 * size * sign, 1e-3f);
  }
  EXPECT_EQ(ShakeOffset(s, 0), Vector3{});
  EXPECT_EQ(ShakeOffset(s, 1), Vector3{});
}

TEST(VibrationTest, RandomnessUpTo90KeepsTheSignAndDrawsTheSize) {
  ShakeShape s{{10, 10, 10}, 20, 90, false, 99};
  bool smaller = false;
  for (int k = 1; k <= 20; ++k) {
    Vector3 p = ShakeOffset(s, static_cast<float>(k) / 21);
    float sign = k % 2 ? 1.0f : -1.0f;
    for (float v : {p.x, p.y, p.z}) {
      EXPECT_GE(v * sign, -1e-4f);
      EXPECT_LE(std::fabs(v), 10.0001f);
      // Full-size peaks would also pass the limits, so at least one has to be clearly below the
      // strength of 10.
      smaller = smaller || std::fabs(v) < 9;
    }
  }
  EXPECT_TRUE(smaller);
  ShakeShape again = s;
  EXPECT_EQ(ShakeOffset(s, 0.3f), ShakeOffset(again, 0.3f));  // one seed, one path
  again.seed = 100;
  EXPECT_NE(ShakeOffset(s, 0.3f), ShakeOffset(again, 0.3f));
}

TEST(VibrationTest, PunchesGoOutThenReboundShrinkingByTheElasticity) {
  PunchShape p{{1, 2, 0}, 3, 0.5f};
  // Five segments: out, three rebounds, back.
  EXPECT_EQ(PunchOffset(p, 0.2f), (Vector3{1, 2, 0}));
  // Rebounds change sides and shrink evenly from the elasticity: 0.5 × 3/3, then × 2/3, then ×
  // 1/3.
  EXPECT_NEAR(PunchOffset(p, 0.4f).x, -0.5f, 1e-5f);
  EXPECT_NEAR(PunchOffset(p, 0.6f).x, 1.0f / 3, 1e-5f);
  EXPECT_NEAR(PunchOffset(p, 0.8f).x, -1.0f / 6, 1e-5f);
  EXPECT_EQ(PunchOffset(p, 1), Vector3{});
  EXPECT_EQ(VibrationCount(10, 0.4f), 4);
  EXPECT_EQ(VibrationCount(0, 1), 0);
}

}  // namespace
}  // namespace korvane
