#pragma once
// The daily challenge: one field a day for every player. A day is a UTC date written
// YYYY-MM-DD; its run's seed comes from the date and the digest of the game's data files, so a
// new data file makes a new challenge, and its scores go to the board "daily-YYYY-MM-DD".
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

struct ChallengeDay {
  int year = 0, month = 0, day = 0;
  std::string Text() const;  // "YYYY-MM-DD"
  bool operator==(const ChallengeDay&) const = default;
};

// Only a real calendar date in YYYY-MM-DD form, years 2000 to 9999: anything else is nothing.
std::optional<ChallengeDay> ParseChallengeDay(std::string_view text);
// The UTC date of a moment.
ChallengeDay ChallengeDayAt(std::time_t moment);
ChallengeDay TodayUtc();

std::string ChallengeBoard(const ChallengeDay& day);  // "daily-YYYY-MM-DD"
// The day of a challenge board; nothing for any other board.
std::optional<ChallengeDay> ChallengeDayOfBoard(std::string_view board);

// The first eight bytes of SHA-256("korvane-daily\n" date "\n" data digest), little-endian.
uint64_t ChallengeSeed(const ChallengeDay& day, std::string_view dataDigest);

}  // namespace korvane
