#include "session/offline_reward.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(OfflineRewardTest, WholeHoursAwayUpToADay) {
  const DateTime last = DateTime::FromCivil(2024, 5, 1, 12, 0, 0);
  struct Case {
    int64_t awaySeconds;
    int32_t hours;
  };
  const Case cases[] = {
      {59 * 60, 0},
      {60 * 60, 0},  // exactly an hour is not more than an hour
      {61 * 60, 1},
      {5 * 3600 + 59 * 60, 5},
      {23 * 3600 + 3599, 23},
      {24 * 3600, 24},
      {3 * 24 * 3600, 24},
      {-2 * 3600, 0},  // the clock was set back
  };
  for (const Case& c : cases) {
    DateTime now = last + DateTime::Duration(c.awaySeconds * DateTime::kTicksPerSecond);
    EXPECT_EQ(OfflineRewardHours(now, last), c.hours) << c.awaySeconds << " s away";
  }
}

}  // namespace
}  // namespace korvane
