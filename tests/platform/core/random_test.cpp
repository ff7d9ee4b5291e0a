/*
 * Seeds the static generator before drawing, so that both tests see the same numbers in every run,
 * then checks replay and range bounds.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(Random, ASeedRepeatsTheSequence) {
  Random::Seed(42);
  std::vector<float> a;
  for (int i = 0; i < 8; ++i) a.push_back(Random::Value());
  Random::Seed(42);
  for (float v : a) EXPECT_EQ(Random::Value(), v);
}

TEST(Random, RangesHonourTheirBounds) {
  Random::Seed(7);
  bool sawMin = false, sawMaxInclusive = false;
  // With three possible values from RangeInclusive(2, 4), 2000 draws make it practically certain
  // that both ends turn up. The int Range must never reach its upper bound, while the float one
  // may.
  for (int i = 0; i < 2000; ++i) {
    int ex = Random::Range(0, 3);
    EXPECT_GE(ex, 0);
    EXPECT_LT(ex, 3);
    int in = Random::RangeInclusive(2, 4);
    EXPECT_GE(in, 2);
    EXPECT_LE(in, 4);
    sawMin |= in == 2;
    sawMaxInclusive |= in == 4;
    float f = Random::Range(-1.0f, 1.0f);
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMaxInclusive);
  // Empty ranges give their lower bound instead of failing.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::RangeInclusive(5, 1), 5);
}

}  // namespace
}  // namespace korvane
