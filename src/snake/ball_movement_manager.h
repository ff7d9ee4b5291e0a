#pragma once
// The short cooldown armed whenever a ball strikes a block.
#include "foundation/scene_singleton.h"
#include "platform/core/component.h"

namespace korvane {

class Block;
class TuningRecord;

class BallMovementManager : public Component, public SceneSingleton<BallMovementManager> {
  KORVANE_COMPONENT(BallMovementManager)

 public:
  float currentDelayBetweenHits = 0.15f;  // seconds
  bool isHitting = true;                  // the cooldown runs; armed with 0 s left at creation
  float remainingTimeBeforeCanHitAgain = 0;

  bool CanHit() const { return !isHitting; }
  // The block itself is not used.
  void NotifyBallHitBlock(const Block* block);
  // Reads this class's record of a tuning file over the current values.
  void ReadTuning(TuningRecord& record);

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;
};

}  // namespace korvane
