#pragma once
// Climbs with the snake's head, smoothly, and never moves sideways.
#include "platform/core/component.h"

namespace korvane {

class TuningRecord;

class CameraFollowController : public Component {
  KORVANE_COMPONENT(CameraFollowController)

 public:
  float smoothTime = 0.5f;  // seconds
  float offset = 0;         // camera height minus head height at start
  float currentVelocity = 0;

  void ReadTuning(TuningRecord& record);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  bool offsetTaken = false;
};

}  // namespace korvane
