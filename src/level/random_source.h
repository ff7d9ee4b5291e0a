#pragma once
// Where the level generator takes its draws: the global source in the game, a scripted one in
// tests that must hit exact values (a float draw of exactly 0).
#include "platform/core/random.h"

namespace korvane {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A float in [0, 1], both ends possible.
  virtual float Value() { return Random::Value(); }
  // An integer in [min, max], both included.
  virtual int RangeInclusive(int min, int max) { return Random::RangeInclusive(min, max); }

  // The global source.
  static RandomSource& Global() {
    static RandomSource global;
    return global;
  }
};

}  // namespace korvane
