#pragma once
// A local calendar date and time in 100-nanosecond ticks since 0001-01-01 00:00:00, as .NET
// counts them; the profile stores its dates this way.
#include <chrono>
#include <compare>
#include <cstdint>
#include <string>

namespace korvane {

class DateTime {
 public:
  using Duration = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

  constexpr DateTime() = default;  // the earliest representable: 0001-01-01 00:00:00
  // Both throw std::out_of_range outside 0001-01-01 .. 9999-12-31.
  static DateTime FromTicks(int64_t ticks);
  static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int64_t subsecondTicks = 0);
  static DateTime Now();
  // The local time at a Unix time (seconds since 1970-01-01 00:00:00 UTC).
  static DateTime FromUnixSeconds(double seconds);

  constexpr int64_t Ticks() const { return ticks_; }
  // This local time as Unix time, through the system's time zone.
  double ToUnixSeconds() const;
  // "2024-05-01T13:45:07", with ".1234567" when there is a fraction of a second.
  std::string ToIsoString() const;

  auto operator<=>(const DateTime&) const = default;
  friend constexpr Duration operator-(DateTime a, DateTime b) { return Duration(a.ticks_ - b.ticks_); }
  DateTime operator+(Duration d) const { return FromTicks(ticks_ + d.count()); }

 private:
  explicit constexpr DateTime(int64_t ticks) : ticks_(ticks) {}
  int64_t ticks_ = 0;
};

}  // namespace korvane
