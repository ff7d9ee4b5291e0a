/*
 * Converts local time between ticks, calendar fields, Unix seconds and ISO text. The calendar
 * arithmetic uses chrono, while the time zone comes from the C library through localtime_r and
 * mktime. Now and FromUnixSeconds both split their input into whole seconds and a non-negative
 * fraction, then pass through LocalFromUnix to FromCivil, which does the range check. ToCivil goes
 * the other way and feeds ToUnixSeconds and ToIsoString.
 */
#include "persistence/date_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace korvane {
namespace {

constexpr int64_t kTicksPerDay = 86'400 * DateTime::kTicksPerSecond;
constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01

struct Civil {
  int year, month, day, hour, minute, second;
  int64_t fraction;  // ticks within the second
};

// Needs ticks >= 0, which the factories ensure, because division and remainder would round a
// negative value towards zero. Tick 0 becomes day -719162 of the Unix count, which is 0001-01-01.
Civil ToCivil(int64_t ticks) {
  using namespace std::chrono;
  int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  year_month_day ymd{sys_days{std::chrono::days{days - kDaysTo1970}}};
  int64_t seconds = rest / DateTime::kTicksPerSecond;
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(seconds / 3600),
          static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60), rest % DateTime::kTicksPerSecond};
}

// tm_sec may be 60 in a leap second, which FromCivil would refuse, so it is held at 59.
DateTime FromLocalTm(const std::tm& t, int64_t fraction) {
  return DateTime::FromCivil(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                             std::min(t.tm_sec, 59), fraction);
}

DateTime LocalFromUnix(std::time_t seconds, int64_t fraction) {
  std::tm local{};
  if (!localtime_r(&seconds, &local)) throw std::out_of_range("time is beyond the calendar");
  return FromLocalTm(local, fraction);
}

}  // namespace

DateTime DateTime::FromTicks(int64_t ticks) {
  if (ticks < 0 || ticks > kMaxTicks) throw std::out_of_range("ticks beyond 0001-01-01 .. 9999-12-31");
  return DateTime(ticks);
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second,
                             int64_t subsecondTicks) {
  using namespace std::chrono;
  year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                     std::chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses days that the month lacks, such as 30 February.
  if (year < 1 || year > 9999 || !ymd.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59 || subsecondTicks < 0 || subsecondTicks >= kTicksPerSecond)
    throw std::out_of_range("not a date and time of 0001-01-01 .. 9999-12-31");
  int64_t days = sys_days{ymd}.time_since_epoch().count() + kDaysTo1970;
  // The time of day is summed in seconds before it is scaled: 13:45:07 is (13 * 60 + 45) * 60 + 7
  // = 49507.
  return DateTime(days * kTicksPerDay + ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + subsecondTicks);
}

DateTime DateTime::Now() {
  using namespace std::chrono;
  auto now = time_point_cast<Duration>(system_clock::now()).time_since_epoch().count();
  int64_t seconds = now / kTicksPerSecond;
  int64_t fraction = now % kTicksPerSecond;
  // Before 1970 the remainder is negative. One tick before the epoch gives second 0 and fraction
  // -1, which becomes second -1 and fraction 9999999.
  if (fraction < 0) fraction += kTicksPerSecond, --seconds;
  return LocalFromUnix(static_cast<std::time_t>(seconds), fraction);
}

DateTime DateTime::FromUnixSeconds(double seconds) {
  // The bound keeps the later cast to an integer in range; years past 9999 that it lets through
  // are refused by FromCivil.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12) throw std::out_of_range("Unix time beyond the calendar");
  double whole = std::floor(seconds);
  auto fraction = static_cast<int64_t>(std::llround((seconds - whole) * kTicksPerSecond));
  // Rounding can reach a full second: .99999999 rounds to 10000000 ticks, which FromCivil would
  // refuse, so it is carried over.
  if (fraction == kTicksPerSecond) fraction = 0, whole += 1;
  return LocalFromUnix(static_cast<std::time_t>(whole), fraction);
}

// A double near today's Unix time has steps of about 0.24 microseconds, coarser than a tick, so
// the last digit of the fraction may not survive a round trip. An hour repeated when summer time
// ends names two instants, and mktime picks one.
double DateTime::ToUnixSeconds() const {
  Civil c = ToCivil(ticks_);
  std::tm t{};
  t.tm_year = c.year - 1900;
  t.tm_mon = c.month - 1;
  t.tm_mday = c.day;
  t.tm_hour = c.hour;
  t.tm_min = c.minute;
  t.tm_sec = c.second;
  t.tm_isdst = -1;  // let the zone decide whether summer time applies
  t.tm_wday = -1;   // mktime sets it on success; -1 is a legitimate result otherwise
  std::time_t seconds = std::mktime(&t);
  if (t.tm_wday == -1) throw std::out_of_range("local time cannot be converted");
  return static_cast<double>(seconds) + static_cast<double>(c.fraction) / kTicksPerSecond;
}

std::string DateTime::ToIsoString() const {
  Civil c = ToCivil(ticks_);
  char text[40];
  int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                        c.minute, c.second);
  // Padding to seven digits keeps the place value: 500 ticks are written as .0000500.
  if (c.fraction != 0) std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ".%07lld",
                                     static_cast<long long>(c.fraction));
  return text;
}

}  // namespace korvane
