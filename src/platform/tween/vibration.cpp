/*
 * Turns progress t into a shake or punch offset. ShakeOffset and PunchOffset each supply a
 * function for the k-th peak, and Path finds the segment t falls in and eases between its ends. No
 * state is kept, so equal arguments give equal offsets.
 */
#include "platform/tween/vibration.h"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// A uniform number in [0, 1) for draw `n` of a shake.
float Draw(uint64_t seed, uint64_t n) {
  uint64_t z = seed + (n + 1) * 0x9E3779B97F4A7C15ull;  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, so the result never rounds up to 1.
  return static_cast<float>(static_cast<double>(z >> 40) / static_cast<double>(1ull << 24));
}

// Walks the points p(0) = 0, p(1), ..., p(segments − 1), p(segments) = 0 at equal steps.
template <typename Point>
Vector3 Path(int segments, float t, Point point) {
  // Written as a negation so that a NaN t also yields zero.
  if (!(t > 0) || t >= 1) return {};
  float x = t * static_cast<float>(segments);
  // Just under t = 1 the product can round up to `segments`; the cap keeps k on the last segment.
  int k = std::min(static_cast<int>(x), segments - 1);
  float u = x - static_cast<float>(k);
  float s = 0.5f - 0.5f * std::cos(kPi * u);
  Vector3 a = k == 0 ? Vector3{} : point(k);
  Vector3 b = k + 1 == segments ? Vector3{} : point(k + 1);
  return Vector3::Lerp(a, b, s);
}

}  // namespace

Vector3 ShakeOffset(const ShakeShape& shape, float t) {
  const int n = std::max(1, shape.vibrations);
  const float stray = Mathf::Clamp(shape.randomnessDegrees, 0, 180) * kDeg2Rad;
  auto peak = [&](int k) {
    float size = shape.fadeOut ? static_cast<float>(n - k + 1) / static_cast<float>(n) : 1.0f;
    auto axis = [&](float strength, int a) {
      float phase = kPi * static_cast<float>(k - 1) +
                    (2 * Draw(shape.seed, static_cast<uint64_t>(k * 3 + a)) - 1) * stray;
      return strength * size * std::cos(phase);
    };
    return Vector3{axis(shape.strength.x, 0), axis(shape.strength.y, 1), axis(shape.strength.z, 2)};
  };
  return Path(n + 1, t, peak);
}

Vector3 PunchOffset(const PunchShape& shape, float t) {
  const int r = std::max(0, shape.rebounds);
  const float elasticity = Mathf::Clamp01(shape.elasticity);
  auto point = [&](int k) {
    if (k == 1) return shape.punch;
    int j = k - 1;  // rebound j of r
    float sign = (j & 1) ? -1.0f : 1.0f;
    // With r = 2 the factors are −elasticity, then +elasticity / 2. With r = 0 Path asks only for
    // point 1, so this division is not reached.
    return shape.punch * (sign * elasticity * static_cast<float>(r - j + 1) / static_cast<float>(r));
  };
  return Path(r + 2, t, point);
}

int VibrationCount(int perSecond, float duration) {
  if (!(duration > 0) || perSecond <= 0) return 0;
  // 10 per second over 0.25 s is 2.5, which rounds to 3.
  return static_cast<int>(std::lround(static_cast<double>(perSecond) * duration));
}

}  // namespace korvane
