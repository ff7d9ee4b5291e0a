#pragma once
// The output's look-ahead peak limiter: no sample leaves above the ceiling, and none is
// clipped. The gain falls before a peak arrives (the output is delayed by the look-ahead) and
// recovers after it; a mix that stays under the ceiling passes untouched, gain 1 exactly.
#include <array>
#include <cstdint>
#include <span>

namespace korvane {

class Limiter {
 public:
  // The look-ahead, in frames (1.3 ms at 48 kHz): the gain ramps down over it.
  static constexpr int kLookAhead = 64;
  explicit Limiter(float ceilingDb = -1.0f);
  void SetCeiling(float ceilingDb);
  // Interleaved stereo, in place; the output lags the input by kLookAhead frames.
  void Process(std::span<float> stereo);
  // The lowest gain applied since the last call (1 when the limiter did nothing).
  float TakeDeepestGain();

 private:
  float ceiling_ = 1;
  // The gain each input frame needs, over the look-ahead and the frame leaving; the
  // release-smoothed envelope; its running sum over the look-ahead (the ramp); the delayed samples.
  std::array<float, kLookAhead + 1> need_{};
  std::array<float, kLookAhead> envelope_{};
  std::array<float, 2 * kLookAhead> delay_{};
  double envelopeSum_ = kLookAhead;
  float held_ = 1;
  float deepest_ = 1;
  int at_ = 0;
  int needAt_ = 0;
};

}  // namespace korvane
