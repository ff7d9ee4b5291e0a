/*
 * Checks that SaturatingAdd stops at the limit of the value's type where a plain sum would
 * overflow, for signed, unsigned and floating-point values.
 */
#include "foundation/saturating.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace korvane {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(SaturatingAddTest, WholeNumbersStopAtTheLimitsOfTheirType) {
  struct Case {
    int32_t value;
    int64_t delta;
    int32_t sum;
  };
  // The last case joins opposite limits: 2147483647 - 2147483648 is -1, which fits and must not be
  // clamped.
  const Case cases[] = {
      {5, 3, 8},
      {kMax - 1, 1, kMax},
      {kMax, 1, kMax},
      {kMax - 10, 24000, kMax},  // a day's offline reward on a nearly full wallet
      {kMin, -1, kMin},
      {-5, int64_t{1} << 40, kMax},  // a delta wider than the value's type
      {5, -(int64_t{1} << 40), kMin},
      {kMax, kMin, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " + " << c.delta);
    EXPECT_EQ(SaturatingAdd(c.value, c.delta), c.sum);
  }
  // 250 + 10 is 260, which would wrap to 4 in eight bits.
  EXPECT_EQ(SaturatingAdd(uint8_t{250}, 10), uint8_t{255});
}

TEST(SaturatingAddTest, FloatsStayFinite) {
  constexpr float kBig = std::numeric_limits<float>::max();
  // A plain sum would be infinite here.
  EXPECT_EQ(SaturatingAdd(kBig, kBig), kBig);
  EXPECT_EQ(SaturatingAdd(-kBig, -kBig), -kBig);
  EXPECT_EQ(SaturatingAdd(16777216.0f, 1.0f), 16777216.0f);  // past 2^24 a second no longer shows
  EXPECT_EQ(SaturatingAdd(2.0f, 1.0f), 3.0f);
  // NaN passes through instead of being turned into a limit. It is tested with isnan because NaN
  // does not compare equal to itself.
  EXPECT_TRUE(std::isnan(SaturatingAdd(std::nanf(""), 1.0f)));
}

}  // namespace
}  // namespace korvane
