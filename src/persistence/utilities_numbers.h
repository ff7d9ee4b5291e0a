#pragma once
// Small numeric and parsing helpers of `Utilities`. Pure functions, apart from the random draw.
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvane::Utilities {

// Three draws from the global random source, in this order: hi in [value, value + up],
// lo in [value - down, value], and the result in [lo, hi].
float GetRandomNumberAround(float value, float up, float down);
// percentage / 100 * num.
float Fraction(float num, float percentage);
// Every run of decimal digits as a number, in order; signs are not recognised, so a minus only
// separates. Throws std::out_of_range for a run too large for 32 bits.
std::vector<int32_t> GetIntFromString(std::string_view text);
// The minimum when value is below it, else the maximum when value is above it, else value.
int32_t LimitToRange(int32_t value, int32_t min, int32_t max);
// The text as an unsigned decimal (surrounding whitespace and a sign allowed, as .NET allows),
// or failResult when it does not parse.
uint32_t TryParseConvinience(std::string_view text, uint32_t failResult);
// Rounds in double precision to `digits` decimals (0 to 15), halves to even. Throws
// std::out_of_range for other digit counts.
float RoundTo(float value, int digits);
// True when |value - other| is strictly below the tolerance.
bool DifferenceCompare(float value, float other, float tolerance);

}  // namespace korvane::Utilities
