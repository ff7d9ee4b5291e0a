#pragma once
// The ears of the scene (on the main camera) and the low-pass filter that can sit beside
// them: while the filter is on an active listener object, everything heard is filtered.
#include "platform/core/component.h"

namespace korvane {

class AudioListener : public Component {
  KORVANE_COMPONENT(AudioListener)
};

class AudioLowPassFilter : public Component {
  KORVANE_COMPONENT(AudioLowPassFilter)

 public:
  float cutoffFrequency() const { return cutoff_; }
  void SetCutoffFrequency(float hertz);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float cutoff_ = 5000;  // hertz
  bool applied_ = false;
};

}  // namespace korvane
