/*
 * Wraps DateTime's Unix conversions in text. Input passes through ParseSeconds and output through
 * Format, both built on charconv, which ignores the locale.
 */
#include "persistence/date_time_extensions.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace korvane::DateTimeExtensions {
namespace {

double ParseSeconds(std::string_view text) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  // from_chars does not accept a leading plus sign, so it is dropped first.
  std::string_view number = !text.empty() && text.front() == '+' ? text.substr(1) : text;
  double seconds = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), seconds);
  // The number must use up the whole text, so "1,5" is refused rather than read as 1. from_chars
  // also reads "inf" and "nan", hence the finite test.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds))
    throw std::invalid_argument("not a Unix time: " + std::string(text));
  return seconds;
}

// Writes the shortest digits that read back as the same double, without an exponent.
std::string Format(double seconds) {
  char text[64];
  auto [end, error] = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
  if (error != std::errc()) throw std::out_of_range("Unix time cannot be written");
  return std::string(text, end);
}

}  // namespace

DateTime FromUnixTime(std::string_view text) { return DateTime::FromUnixSeconds(ParseSeconds(text)); }

std::string ToUnixTime(DateTime value) { return Format(value.ToUnixSeconds()); }

std::string GetCurrentUnixTime() {
  using namespace std::chrono;
  return Format(duration<double>(system_clock::now().time_since_epoch()).count());
}

// Subtracts the seconds directly, so neither the calendar's range nor the time zone matters.
double DifferenceBetweenTwoUnixTime(std::string_view later, std::string_view former) {
  return ParseSeconds(later) - ParseSeconds(former);
}

}  // namespace korvane::DateTimeExtensions
