#pragma once
// One pooled ball: a picture, a physics body with its collider and a mover. Setting a role
// (head, body, fire ball) sets its look, its collision layer and its physics, and readies a
// ball that has just come out of the pool.
#include <optional>
#include <string_view>

#include "foundation/pool_instance.h"
#include "platform/camera/camera.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_material.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/ui/image.h"
#include "snake/invincible_cycles.h"
#include "snake/ball_type.h"

namespace korvane {

class BallMovement;
class Block;
class Paddle;

class Ball : public PoolInstance {
  KORVANE_COMPONENT(Ball)
  KORVANE_METHODS(Ball, KORVANE_METHOD(Ball, BackToPoolNow_coroutine), KORVANE_METHOD(Ball, removeFireBallIfNeeded),
                  KORVANE_METHOD(Ball, launchNow))

 public:
  // The scene tag every ball template carries; the blocks' contact rules look for it.
  static constexpr std::string_view BallTag = "Ball";

  Ref<Paddle> paddle;  // the snake that owns the ball, also for the balls it fires
  Ref<BallMovement> movementController;
  PhysicsMaterial BouncyBall;  // put on the collider of a ball the snake fires
  Ref<Rigidbody> rb;
  Ref<Collider> col;
  Ref<Image> img;
  Ref<Camera> mainCamera;  // for the off-screen test of fire balls; looked up when first needed
  BallType type = BallType::Default;
  Ref<GameObject> trail;  // the streak behind a fire ball; none once removed
  Vector2 initSizeDelta;
  bool isTail = false;
  float relativeSizeFactor = 1;  // picture size against the standard; spaces the snake
  Color mainBallOrange{1, 152.0f / 255.0f, 0, 1};  // the head's colour without a skin
  // The picture's material in every role; the star's colour cycle swaps it for the ball
  // manager's InvinsibleMat until the ball is dressed for a role again.
  Ref<Material> defaultMaterial;
  bool invinsibleAnimInProgress = false;  // the colour cycle runs on this ball
  // The cycle's slot on the ball manager's shared clock (InvincibleCycles); kNone without one.
  int32_t invinsibleCycle = InvincibleCycles::kNone;

  void setAsDefaultBall();
  void setAsMainBall();
  void setAsFireBall(int order);
  // The skin in use dresses the ball for its role; nothing without one.
  void DressInSkin();

  // Fire-ball flight (snake/fire_ball.cpp). `fire` launches the ball one unit above `from`
  // after order × 0.015 s; until then it is hidden and falls. A launch whose `from` has gone
  // never shows the ball, and the off-screen test takes it away.
  void fire(int order, Transform& from);
  void launchNow();
  // The off-screen test, every 0.6 s while the ball is a fire ball: below the screen, or come
  // to rest on top of something since the previous test, it goes back to its pool, a launch not
  // yet made with it.
  void programRemoveFireBallIfNeeded();
  void unprogramRemoveFireBallIfNeeded();
  void removeFireBallIfNeeded();

  // Leaves play at once (hidden, no collisions) and returns to the pool after the delay,
  // so that a fire ball's trail can fade out meanwhile.
  void BackToPool(float delayForTrail);
  void BackToPoolNow_coroutine();
  void ReturnFromPool();

  // A counted contact with a block (snake/ball_hit.cpp): the owning snake loses its head if
  // this is it, and the ball leaves play. The level builds on the snake, so the snake knows a
  // block only by reference; its colour (for the hit's spray) comes with it.
  // `placement` tells one placement of a pooled block from the next (see Block::Placement).
  void Hit(const Ref<Block>& block, uint64_t placement, Vector3 impactPoint, Color blockColor);

  void showNow(bool show);
  // Showing clears the recorded points, so that no streak is drawn from an earlier place.
  void showTrail(bool show);
  void setBallColor(Color color);
  // The streak fades from the colour to transparent along its length.
  void setTrailColor(Color color);
  void removeTrail();

  // The star's look: the endless colour cycle from entry i of the star's colours, on the
  // manager's material, with a blue streak. Replaces a cycle already running. The cycles of
  // all balls run on the ball manager's one clock; without a manager no cycle starts.
  void doInvinsibleAnim(int i);
  // Ends the colour cycle where it is: the ball's colours and material stay as they are.
  void killInvinsibleTween();
  // Ends the cycle and dresses the ball for its role again; nothing when no cycle runs.
  void stopInvinsibleAnim();

 protected:
  void Awake() override;

 private:
  void LookUpParts();

  // True when the ball, out of its launch and not already leaving, has not moved since the
  // previous test; remembers where it is for the next one.
  bool settledSinceLastTest();

  Ref<Transform> launchFrom;  // the node of the waiting launch
  std::optional<Vector3> lastTestPosition;  // where the previous off-screen test found the ball
};

}  // namespace korvane
