/*
 * Draws, scales, clamps, rounds and compares numbers, and parses them from text. The two parsers
 * find the digits by hand and leave conversion and overflow detection to std::from_chars.
 */
#include "persistence/utilities_numbers.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/random.h"

namespace korvane::Utilities {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// .NET's white space for number parsing: tab to carriage return, and space.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

float GetRandomNumberAround(float value, float up, float down) {
  // With value 10, up 2 and down 3, hi falls in 10 to 12 and lo in 7 to 10, so the result stays
  // within 7 to 12. Reordering the draws would change the results for a given random state.
  float hi = Random::Range(value, value + up);
  float lo = Random::Range(value - down, value);
  return Random::Range(lo, hi);
}

float Fraction(float num, float percentage) { return percentage / 100.0f * num; }

std::vector<int32_t> GetIntFromString(std::string_view text) {
  std::vector<int32_t> numbers;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsDigit(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // "a-12b7" gives 12 and 7; a run of 2147483648 throws, and the numbers gathered before it are
    // lost.
    int32_t n = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + i, n);
    if (error != std::errc() || end != text.data() + i)
      throw std::out_of_range("number too large for 32 bits: " + std::string(text.substr(start, i - start)));
    numbers.push_back(n);
  }
  return numbers;
}

// The minimum is tested first, so with min 5 and max 3 a value of 4 gives 5.
int32_t LimitToRange(int32_t value, int32_t min, int32_t max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

uint32_t TryParseConvinience(std::string_view text, uint32_t failResult) {
  while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  uint32_t n = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The digits must reach the end: "12a" stops early and "4294967296" overflows, so both give
  // failResult.
  if (text.empty() || !IsDigit(text.front()) || error != std::errc() || end != text.data() + text.size())
    return failResult;
  if (negative && n != 0) return failResult;  // only "-0" is an unsigned number
  return n;
}

float RoundTo(float value, int digits) {
  if (digits < 0 || digits > 15) throw std::out_of_range("RoundTo takes 0 to 15 digits");
  double v = value;
  // Beyond 1e16 a double has no fraction left to round.
  if (std::fabs(v) < 1e16) {
    // NaN and the infinities fail the test above and come back unchanged. For 0.125 and 2 digits,
    // 12.5 rounds to 12, giving 0.12.
    double power = std::pow(10.0, digits);
    v = std::nearbyint(v * power) / power;  // the default rounding mode sends halves to even
  }
  return static_cast<float>(v);
}

// A tolerance of 0 gives false even for equal values, and so does a NaN on either side.
bool DifferenceCompare(float value, float other, float tolerance) { return std::fabs(value - other) < tolerance; }

}  // namespace korvane::Utilities
