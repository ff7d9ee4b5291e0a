/*
 * Turns the gap between two stamps into hours to pay, rounding down: 2 h 59 min away pays 2.
 */
#include "session/offline_reward.h"

namespace korvane {

int32_t OfflineRewardHours(DateTime now, DateTime lastSession) {
  using Hours = std::chrono::duration<double, std::ratio<3600>>;
  double hours = std::chrono::duration_cast<Hours>(now - lastSession).count();
  if (!(hours > 1.0)) return 0;
  if (hours >= 24.0) return 24;
  return static_cast<int32_t>(hours);
}

}  // namespace korvane
