/*
 * Draws every value from one 64-bit Mersenne Twister, built on first use and shared by all
 * callers, so a seed fixes the sequence and each extra draw shifts what later callers get.
 */
#include "platform/core/random.h"

#include <random>

namespace korvane::Random {
namespace {
std::mt19937_64& Engine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}
}  // namespace

void Seed(uint64_t seed) { Engine().seed(seed); }
void SeedFromEntropy() { Engine().seed(std::random_device{}()); }

uint64_t Bits() { return Engine()(); }

// 2^24 + 1 equally likely steps, so that 0 and 1 are both reachable exactly.
float Value() {
  constexpr uint64_t kSteps = (1u << 24) + 1;
  uint64_t r = Bits() % kSteps;
  // The largest r is 2^24, which divides by 2^24 to exactly 1.
  return static_cast<float>(static_cast<double>(r) / static_cast<double>(kSteps - 1));
}

float Range(float min, float max) { return min + (max - min) * Value(); }

int Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  return RangeInclusive(min, maxExclusive - 1);
}

int RangeInclusive(int min, int max) {
  // Returns min without a draw, so the sequence does not advance.
  if (max <= min) return min;
  std::uniform_int_distribution<int64_t> d(min, max);
  return static_cast<int>(d(Engine()));
}

}  // namespace korvane::Random
