/*
 * Keeps a cooldown between block hits: a hit arms it, FixedUpdate runs it down, and CanHit is true
 * again once it has run out.
 */
#include "snake/ball_movement_manager.h"

#include "foundation/tuning_file.h"
#include "platform/core/time.h"

namespace korvane {

void BallMovementManager::ReadTuning(TuningRecord& record) {
  record.Read("currentDelayBetweenHits", currentDelayBetweenHits, Range{0.f, 10.f});
}

void BallMovementManager::Awake() { RegisterInstance(this); }

void BallMovementManager::OnDestroy() { ReleaseInstance(this); }

void BallMovementManager::NotifyBallHitBlock(const Block*) {
  isHitting = true;
  // A further hit restarts the full delay instead of adding to it.
  remainingTimeBeforeCanHitAgain = currentDelayBetweenHits;
}

void BallMovementManager::FixedUpdate() {
  if (!isHitting) return;
  remainingTimeBeforeCanHitAgain -= Time::deltaTime();
  if (remainingTimeBeforeCanHitAgain <= 0) {
    isHitting = false;
    remainingTimeBeforeCanHitAgain = 0;
  }
}

}  // namespace korvane
