#pragma once
// Growth of the numbers the game keeps and saves (wallet, counters, score, time played): a
// sum stops at the type's limits instead of wrapping, so that a long career or an edited
// save can neither turn a wallet negative nor overflow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace korvane {

// value + delta, held within T's range; delta may be of a wider type.
template <typename T, typename D>
  requires std::is_integral_v<T> && std::is_integral_v<D>
constexpr T SaturatingAdd(T value, D delta) {
  T sum;
  if (!__builtin_add_overflow(value, delta, &sum)) return sum;
  // An in-range value leaves the range upwards only by a positive delta.
  return delta > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}

// The same for a float: held within the finite floats; a NaN it starts from stays as it is.
inline float SaturatingAdd(float value, float delta) {
  const float sum = value + delta;
  if (std::isnan(sum)) return value;
  return std::clamp(sum, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max());
}

}  // namespace korvane
