/*
 * Moves a wished delay into a daily time window and supplies the texts and names for reminders.
 * GetAdjustedSeconds does the real work as pure tick arithmetic on a given time, apart from its
 * random minute; the one-argument form passes it the current time. The only shared state is the
 * registered instance, set in Awake.
 */
#include "services/local_notification_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "foundation/enumerator_extensions.h"
#include "foundation/localized_text.h"
#include "platform/core/log.h"

namespace korvane {
namespace {

constexpr int64_t kTicksPerMinute = 60 * DateTime::kTicksPerSecond;
constexpr int64_t kTicksPerDay = 24 * 60 * kTicksPerMinute;
// Far beyond any reminder, and well inside the calendar: a wild delay cannot leave it.
constexpr double kLongestDelaySeconds = 10.0 * 365 * 24 * 3600;

constexpr int64_t At(int hour, int minute) { return (hour * 60 + minute) * kTicksPerMinute; }
// Read in pairs, start then end, in rising order: an even index opens a window and the next one
// closes it. GetAdjustedSeconds relies on both.
constexpr int64_t kWeekdayTimes[] = {At(7, 30), At(9, 30), At(12, 0), At(14, 0), At(18, 0), At(22, 0)};
constexpr int64_t kWeekendTimes[] = {At(10, 0), At(22, 0)};

// 0001-01-01, the first day the calendar counts, was a Monday.
bool IsWeekend(int64_t dayNumber) { return dayNumber % 7 >= 5; }

}  // namespace

// The first manager to awake stays registered; a later one does not replace it while it exists.
void LocalNotificationManager::Awake() {
  if (instance.IsMissing()) instance = this;
}

std::string LocalNotificationManager::RandomName() {
  static const std::vector<std::string_view> names(randomNames.begin(), randomNames.end());
  return std::string(EnumeratorExtensions::PickRandom(names));
}

std::string LocalNotificationManager::MessageText(size_t index, std::string_view value) {
  if (index >= dataNotifs.size()) return {};
  return LocalizedText::GetLocalizedText(dataNotifs[index], value);
}

int32_t LocalNotificationManager::GetAdjustedSeconds(float seconds) { return GetAdjustedSeconds(seconds, DateTime::Now()); }

int32_t LocalNotificationManager::GetAdjustedSeconds(float seconds, DateTime now) {
  // NaN and infinities count as no delay, since clamping cannot mend a NaN and llround needs a
  // finite value. The ten-year bound also keeps the final result within 32 bits.
  const double delay = std::isfinite(seconds) ? std::clamp<double>(seconds, -kLongestDelaySeconds, kLongestDelaySeconds) : 0;
  const DateTime target = now + DateTime::Duration(std::llround(delay * DateTime::kTicksPerSecond));
  const int64_t day = target.Ticks() / kTicksPerDay;
  const int64_t midnight = day * kTicksPerDay;
  const int64_t sinceMidnight = target.Ticks() - midnight;
  const std::span<const int64_t> times = IsWeekend(day) ? std::span<const int64_t>(kWeekendTimes)
                                                        : std::span<const int64_t>(kWeekdayTimes);
  // The closest time of the list; on a tie the earlier one.
  size_t closest = 0;
  for (size_t i = 1; i < times.size(); ++i)
    if (std::llabs(times[i] - sinceMidnight) < std::llabs(times[closest] - sinceMidnight)) closest = i;
  // Steps back from a closing time to its opening one. On a weekday, 11:00 is 90 minutes from
  // 09:30 and 60 from 12:00, so index 2 wins and the window is 12:00–14:00; 10:45 is 75 from both,
  // so index 1 stays and leads back to 07:30.
  const size_t first = closest % 2 == 0 ? closest : closest - 1;
  const int64_t start = times[first], minutes = (times[first + 1] - start) / kTicksPerMinute;
  // A generator of its own, seeded by the system: calls in the same instant still differ.
  std::mt19937 random(std::random_device{}());
  // The closing minute is left out: 12:00–14:00 has 120 minutes, drawn as 0 to 119, so 13:59 is
  // the latest.
  const int64_t minute = std::uniform_int_distribution<int64_t>(0, minutes - 1)(random);
  const int64_t chosen = midnight + start + minute * kTicksPerMinute;
  const double secondsAway = static_cast<double>(chosen - now.Ticks()) / DateTime::kTicksPerSecond;
  return static_cast<int32_t>(std::nearbyint(secondsAway));  // halves to even, the default rounding
}

void LocalNotificationManager::ScheduleLocalNotifications() {
  Log::Info("local notifications: none scheduled, the game hands no reminder to the system");
}

void LocalNotificationManager::CancelAllLocalNotifications() {
  Log::Info("local notifications: none to cancel, the game schedules none");
}

}  // namespace korvane
