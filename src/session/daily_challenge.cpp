/*
 * Converts a challenge day between its date, its text and its board name, and derives the run's
 * seed from it. ChallengeDay::Text is the one spelling behind both the board and the seed, and
 * ChallengeDayOfBoard reverses ChallengeBoard through the strict parser.
 */
#include "session/daily_challenge.h"

#include <cstdio>

#include "persistence/libcrypto.h"

namespace korvane {

namespace {

constexpr std::string_view kBoardPrefix = "daily-";

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The digits of text[from, from + count) as a number; nothing if any is no digit.
std::optional<int> Digits(std::string_view text, size_t from, size_t count) {
  // Does no bounds check: the caller must have made sure that the text reaches from + count.
  int value = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::string ChallengeDay::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::optional<ChallengeDay> ParseChallengeDay(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
  // The month is checked before DaysInMonth uses it as a table index. 2023-02-29 passes here and
  // fails on the next line, as that February has 28 days.
  if (!year || !month || !day || *year < 2000 || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  return ChallengeDay{*year, *month, *day};
}

ChallengeDay ChallengeDayAt(std::time_t moment) {
  std::tm utc{};
  gmtime_r(&moment, &utc);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 mean February 2024.
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

ChallengeDay TodayUtc() { return ChallengeDayAt(std::time(nullptr)); }

std::string ChallengeBoard(const ChallengeDay& day) { return std::string(kBoardPrefix) + day.Text(); }

std::optional<ChallengeDay> ChallengeDayOfBoard(std::string_view board) {
  if (!board.starts_with(kBoardPrefix)) return std::nullopt;
  return ParseChallengeDay(board.substr(kBoardPrefix.size()));
}

uint64_t ChallengeSeed(const ChallengeDay& day, std::string_view dataDigest) {
  const Sha256Digest digest = Sha256Bytes("korvane-daily\n" + day.Text() + "\n" + std::string(dataDigest));
  uint64_t seed = 0;
  // Runs from byte 7 down to byte 0, so the first byte ends up lowest: a digest starting 01 02
  // with six zero bytes after it gives 0x0201, or 513.
  for (int i = 7; i >= 0; --i) seed = seed << 8 | static_cast<unsigned char>(digest[static_cast<size_t>(i)]);
  return seed;
}

}  // namespace korvane
