#pragma once
// Conversions between dates and Unix time as decimal text (seconds since 1970-01-01 00:00:00
// UTC). Text is written and read in the invariant format, so that a comma locale cannot turn
// "1.5" into fifteen.
#include <string>
#include <string_view>

#include "persistence/date_time.h"

namespace korvane::DateTimeExtensions {

// Throws std::invalid_argument for text that is not a number and std::out_of_range beyond the
// calendar.
DateTime FromUnixTime(std::string_view text);
std::string ToUnixTime(DateTime value);
std::string GetCurrentUnixTime();
// later - former, in seconds; throws as FromUnixTime does.
double DifferenceBetweenTwoUnixTime(std::string_view later, std::string_view former);

}  // namespace korvane::DateTimeExtensions
