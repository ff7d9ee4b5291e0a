#pragma once
// The snake: the chain of balls (the head first) and the trail of points the head has left.
// Only the head moves under physics; after each frame's updates the body is laid along the
// trail at fixed gaps measured along the path, so that it follows the head's exact path.
// The object itself carries the ball-count label and follows the head.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/text.h"
#include "snake/ball.h"

namespace korvane {

class Block;
class TuningRecord;

class Paddle : public Component, public SceneSingleton<Paddle> {
  KORVANE_COMPONENT(Paddle)
  KORVANE_METHODS(Paddle, KORVANE_METHOD(Paddle, fireBalls))

 public:
  std::vector<Ref<Ball>> balls;  // [0] is the head, the last the tail
  Ref<Ball> mainBall;            // the head; balls[0] except during a hit
  std::vector<Vector3> points;   // [0] the head's position, then older positions along the path

  // Tuning (data/snake.json); the fixed spacings are the skin's.
  float spacing = 0.6f;           // size-dependent part of each gap, times a ball's relativeSizeFactor
  int32_t startBallCount = 5;
  float trailResolution = 0.1f;   // head travel from the newest trail point that fixes a new one
  float MainBallSpacing = 0;      // fixed part of the gap behind the head
  float DefaultBallSpacing = 0;   // fixed part of the gap between two body balls
  float AutoFireSpeed = 0.2f;     // seconds between two volleys

  Ref<Text> valueTextComponent;   // the ball-count label
  Vector3 lastPositionForRevive;
  int32_t ballrecord = 0;         // the ball count at the first touch of the last block
  Ref<Block> lastblock;           // the block the head touched last
  uint64_t lastblockPlacement = 0;  // and which placement of it
  bool autoFire = false;
  int32_t forcedAutoFireNb = -1;  // volley size forced by the starter; 0 or less: the ball count

  // Class-wide values (they survive scene loads).
  static inline int32_t pauseAutoFire = -1;  // volleys are skipped while above 0
  static inline int32_t maxBallFired = 25;
  static constexpr std::string_view fireBallsTag = "fireBalls";
  static void ResetStatics();

  // Reads this class's record of a tuning file over the current values.
  void ReadTuning(TuningRecord& record);

  int32_t BallCount() const { return static_cast<int32_t>(balls.size()); }
  int32_t CappedBallCount() const;
  Ball* MainBall() const { return mainBall.Get(); }

  // A counted contact of `ball` with `block` (snake/paddle_hit.cpp): false when the ball is
  // not the head; otherwise the head leaves, the chain is re-headed or the run ends.
  bool Hit(Ball* ball, const Ref<Block>& block, uint64_t placement);

  void startNewSnake(bool ifrecord);
  void LaunchSnake(Vector3 position, bool ifrecord);
  void CreateBalls(bool ifrecord);
  void CreateBalls(int32_t ballCount);
  void Give(int32_t ballCount);
  void SetMainBall();
  void UpdateSnake();
  void UpdateText();

  // The star's look on the head and every ball of the chain, each from its own entry of the
  // colours (its index in the chain, the head 0), and its end, which dresses them again.
  void doInvinsibleAnim();
  void stopInvinsibleAnim();

  // Only the head can cost the snake a ball.
  bool CanHit(const Ball* ball) const { return ball == mainBall.Get(); }

  void startAutoFire(int32_t forceNb);
  void stopAutoFire();
  // One volley; run by the schedule only.
  void fireBalls();

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
};

}  // namespace korvane
