/*
 * Checks the day rules of the daily challenge as plain function calls, with no scene. Accepted
 * text must come back unchanged from Text(), a time in Unix seconds must fall on its UTC date, and
 * board names and seeds are derived from the day.
 */
#include "session/daily_challenge.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(DailyChallenge, OnlyRealDatesAreDays) {
  struct Case {
    const char* text;
    bool day;
  };
  // 2000 is a leap year because 400 divides it, and 2100 is not. 1999-12-31 is a real date yet
  // refused, so parsing also has a lower limit on the year.
  const Case cases[] = {
      {"2027-01-02", true},  {"2028-02-29", true},  {"2000-02-29", true},   {"2100-02-29", false},
      {"2027-02-29", false}, {"2027-13-01", false}, {"2027-00-10", false},  {"2027-04-31", false},
      {"2027-1-02", false},  {"2027/01/02", false}, {"2027-01-02x", false}, {"1999-12-31", false},
      {"+027-01-02", false}, {"", false},
  };
  for (const Case& c : cases) {
    const auto day = ParseChallengeDay(c.text);
    EXPECT_EQ(day.has_value(), c.day) << c.text;
    if (day) {
      EXPECT_EQ(day->Text(), c.text);
    }
  }
}

TEST(DailyChallenge, TheDayIsTheUtcDate) {
  EXPECT_EQ(ChallengeDayAt(0).Text(), "1970-01-01");
  // 1798761600 is exactly 20819 days of 86400 s, so one second less still belongs to the old year.
  EXPECT_EQ(ChallengeDayAt(1798761599).Text(), "2026-12-31");  // 23:59:59 UTC
  EXPECT_EQ(ChallengeDayAt(1798761600).Text(), "2027-01-01");
}

TEST(DailyChallenge, BoardsNameTheirDay) {
  const ChallengeDay day{2027, 1, 2};
  EXPECT_EQ(ChallengeBoard(day), "daily-2027-01-02");
  EXPECT_EQ(ChallengeDayOfBoard("daily-2027-01-02"), day);
  for (const char* board : {"main", "daily-", "daily-2027-02-30", "Daily-2027-01-02", "daily-2027-01-02-"})
    EXPECT_FALSE(ChallengeDayOfBoard(board)) << board;
}

TEST(DailyChallenge, TheSeedChangesWithTheDayAndTheData) {
  const ChallengeDay day{2027, 1, 2}, next{2027, 1, 3};
  const uint64_t seed = ChallengeSeed(day, "abc");
  EXPECT_EQ(seed, ChallengeSeed(day, "abc"));
  EXPECT_NE(seed, ChallengeSeed(next, "abc"));
  EXPECT_NE(seed, ChallengeSeed(day, "abd"));
}

}  // namespace
}  // namespace korvane
