#pragma once
// The one global uniform random source. The game never seeds it; the runner may (--seed),
// so that a headless run is reproducible.
#include <cstdint>

namespace korvane::Random {

void Seed(uint64_t seed);
// Seeds from the machine's entropy (what a normal start does).
void SeedFromEntropy();

// A float in [0, 1]; both ends can come up.
float Value();
// A float in [min, max], both ends included.
float Range(float min, float max);
// An integer in [min, maxExclusive); min when the range is empty.
int Range(int min, int maxExclusive);
// An integer in [min, max], both ends included.
int RangeInclusive(int min, int max);
// 64 raw random bits (for identifiers such as the shuffle keys).
uint64_t Bits();

}  // namespace korvane::Random
