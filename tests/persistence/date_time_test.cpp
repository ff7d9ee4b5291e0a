/*
 * Checks the date type against .NET tick counts, Unix time and Unix time written as text. Ticks
 * are units of 100 nanoseconds, and dates are local times, so the Unix tests run in a fixture that
 * fixes the process's time zone and puts the old one back afterwards.
 */
#include "persistence/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "persistence/date_time_extensions.h"

namespace korvane {
namespace {

// Central European time, spelled as a POSIX rule so that no zone database is needed.
class InCentralEurope : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // The value is copied because the later setenv may invalidate the pointer. An empty optional
    // records that TZ was unset, which differs from set but empty.
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    // POSIX offsets count westwards, so CET-1 is one hour ahead of UTC; summer time adds another
    // hour.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::optional<std::string> saved_;
};

// A real .NET payload holds 1990-11-24 00:00 local as 0x88B6ED3668618000.
TEST(DateTime, TicksCountFromYearOneAsDotNetDoes) {
  DateTime d = DateTime::FromCivil(1990, 11, 24);
  EXPECT_EQ(d.Ticks(), 627950016000000000);
  // The top bit marks the stored value as local time and is not part of the tick count.
  EXPECT_EQ(0x8000'0000'0000'0000ull | static_cast<uint64_t>(d.Ticks()), 0x88B6ED3668618000ull);
  EXPECT_EQ(DateTime().ToIsoString(), "0001-01-01T00:00:00");
  EXPECT_EQ(DateTime::FromCivil(9999, 12, 31, 23, 59, 59, 9999999).Ticks(), DateTime::kMaxTicks);
  EXPECT_EQ(DateTime::FromCivil(2024, 2, 29, 13, 5, 7, 1200000).ToIsoString(), "2024-02-29T13:05:07.1200000");
  EXPECT_THROW(DateTime::FromCivil(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime::FromTicks(DateTime::kMaxTicks + 1), std::out_of_range);
  EXPECT_EQ(DateTime::FromCivil(2023, 1, 2) - DateTime::FromCivil(2023, 1, 1), std::chrono::hours(24));
}

TEST_F(InCentralEurope, UnixTimeGoesThroughTheLocalZone) {
  struct Case {
    double unix;
    DateTime local;
  };
  const Case cases[] = {
      {0, DateTime::FromCivil(1970, 1, 1, 1)},
      {1688205600.5, DateTime::FromCivil(2023, 7, 1, 12, 0, 0, 5000000)},  // summer time
      {-86400, DateTime::FromCivil(1969, 12, 31, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTime::FromUnixSeconds(c.unix), c.local) << c.unix;
    EXPECT_DOUBLE_EQ(c.local.ToUnixSeconds(), c.unix) << c.unix;
  }
  DateTime now = DateTime::Now();
  EXPECT_NEAR(now.ToUnixSeconds(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST_F(InCentralEurope, UnixTimeTextIsInvariantDecimal) {
  using namespace DateTimeExtensions;
  EXPECT_EQ(FromUnixTime("1688205600.5"), DateTime::FromCivil(2023, 7, 1, 12, 0, 0, 5000000));
  EXPECT_EQ(FromUnixTime(" +0 "), DateTime::FromCivil(1970, 1, 1, 1));
  EXPECT_EQ(ToUnixTime(DateTime::FromCivil(2023, 7, 1, 12, 0, 0, 5000000)), "1688205600.5");
  EXPECT_EQ(ToUnixTime(DateTime::FromCivil(1970, 1, 1, 1)), "0");
  EXPECT_DOUBLE_EQ(DifferenceBetweenTwoUnixTime("10.5", "4"), 6.5);
  EXPECT_NEAR(std::stod(GetCurrentUnixTime()), static_cast<double>(std::time(nullptr)), 2.0);
  for (const char* bad : {"", "abc", "1,5", "1.5x", "nan"}) EXPECT_THROW(FromUnixTime(bad), std::invalid_argument) << bad;
  // This text is a valid number, so it fails on the range of dates and not as malformed text.
  EXPECT_THROW(FromUnixTime("1e300"), std::out_of_range);
}

}  // namespace
}  // namespace korvane
