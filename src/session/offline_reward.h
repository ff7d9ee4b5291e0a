#pragma once
// The reward for time spent away from the game: 1 000 coins per whole hour since the profile
// was last stamped, at most a day's worth, and nothing for an hour or less.
#include <cstdint>

#include "persistence/date_time.h"

namespace korvane {

// Whole hours to pay for (1 to 24), or 0 when nothing is due: away an hour or less, or the
// clock set back.
int32_t OfflineRewardHours(DateTime now, DateTime lastSession);
inline constexpr int32_t kOfflineRewardPerHour = 1000;

}  // namespace korvane
