#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// The gain recovers towards 1 with a 100 ms time constant at 48 kHz.
constexpr float kRelease = 1.0f / (0.1f * 48000.0f);

}  // namespace

Limiter::Limiter(float ceilingDb) {
  SetCeiling(ceilingDb);
  need_.fill(1);
  envelope_.fill(1);
}

void Limiter::SetCeiling(float ceilingDb) {
  // A hair under the ceiling, so that the ramp's rounding never lands a sample above it.
  ceiling_ = std::pow(10.0f, std::min(ceilingDb, 0.0f) / 20.0f) * (1.0f - 1e-5f);
}

void Limiter::Process(std::span<float> stereo) {
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    const float peak = std::max(std::fabs(stereo[i]), std::fabs(stereo[i + 1]));
    need_[static_cast<size_t>(needAt_)] = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    needAt_ = (needAt_ + 1) % static_cast<int>(need_.size());
    // The lowest need of the look-ahead, held; above it the envelope recovers slowly.
    const float lowest = *std::min_element(need_.begin(), need_.end());
    held_ = lowest < held_ ? lowest : std::min(lowest, held_ + (1.0f - held_) * kRelease);
    envelopeSum_ += held_ - envelope_[static_cast<size_t>(at_)];
    envelope_[static_cast<size_t>(at_)] = held_;
    // The mean of the envelope over the look-ahead is a ramp that reaches each peak's need
    // no later than the peak leaves the delay line.
    const float gain = std::min(1.0f, static_cast<float>(envelopeSum_ / kLookAhead));
    deepest_ = std::min(deepest_, gain);
    const size_t slot = 2 * static_cast<size_t>(at_);
    const float outL = delay_[slot], outR = delay_[slot + 1];
    delay_[slot] = stereo[i];
    delay_[slot + 1] = stereo[i + 1];
    stereo[i] = outL * gain;
    stereo[i + 1] = outR * gain;
    at_ = (at_ + 1) % kLookAhead;
  }
}

float Limiter::TakeDeepestGain() {
  const float d = deepest_;
  deepest_ = 1;
  return d;
}

}  // namespace korvane
