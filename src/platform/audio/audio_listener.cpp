#include "platform/audio/audio_listener.h"

#include <algorithm>

#include "platform/audio/audio_device.h"

namespace korvane {

void AudioLowPassFilter::SetCutoffFrequency(float hertz) {
  cutoff_ = std::clamp(hertz, 10.0f, 22000.0f);
  if (applied_) Audio::SetLowPassCutoff(cutoff_);
}

void AudioLowPassFilter::OnEnable() {
  applied_ = true;
  Audio::SetLowPassCutoff(cutoff_);
}

// Also runs when the component is destroyed while enabled.
void AudioLowPassFilter::OnDisable() {
  applied_ = false;
  Audio::SetLowPassCutoff(0);
}

}  // namespace korvane
