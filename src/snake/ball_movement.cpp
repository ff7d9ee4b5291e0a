/*
 * Turns the pointer's travel between physics steps into the velocity of a ball's body. FixedUpdate
 * picks one branch per step from the game state and the step's pointer events, and also starts and
 * stops the paddle's auto-fire. The pointer positions and the pause flag are shared by all movers,
 * while speeds and velocities belong to each one. SetActive must come before fastestSpeed, because
 * it records the speed that a boost is computed from.
 */
#include "snake/ball_movement.h"

#include "foundation/tuning_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/tween/value_tweens.h"
#include "session/main_loop.h"
#include "snake/field_view.h"
#include "snake/paddle.h"

namespace korvane {

void BallMovement::ResetStatics() {
  paused = false;
  mousePreviousPos = {};
  mouseCurrentPos = {};
}

void BallMovement::ReadTuning(TuningRecord& record) {
  record.Read("VerticalSpeed", VerticalSpeed, Range{0, 100})
      .Read("PaddleMoveSpeed", PaddleMoveSpeed, Range{0.f, 1000.f});
}

void BallMovement::Awake() {
  // The static local is initialised once, so the reset is registered a single time however many
  // movers awake.
  static const bool registered = (Engine::RegisterStaticReset(&BallMovement::ResetStatics), true);
  (void)registered;
  LookUpParts();
}

void BallMovement::LookUpParts() {
  // Only empty references are filled, so parts already assigned are kept and repeated calls change
  // nothing.
  if (!body) body = gameObject()->GetComponent<Rigidbody>();
  if (!playerCollider) playerCollider = gameObject()->GetComponent<Collider>();
  if (!mainCamera) mainCamera = Camera::main();
}

Vector2 BallMovement::PointerWorldPosition() {
  if (!mainCamera) mainCamera = Camera::main();
  const PointerSample pointer = Input::StepPointer();
  // Measured in the reference view, not the window's: a run steers the same on every screen.
  if (const Camera* cam = mainCamera.Get()) return FieldView::PointerOnField(*cam, pointer);
  return pointer.position;
}

void BallMovement::SeedSteering(const PointerSample& pointer) {
  if (const Camera* cam = Camera::main()) mousePreviousPos = FieldView::PointerOnField(*cam, pointer);
}

void BallMovement::SetActive(bool active) {
  SetEnabled(active);
  LookUpParts();
  if (Collider* c = playerCollider.Get()) c->SetEnabled(active);
  // Whatever VerticalSpeed holds at this moment becomes the base of later boosts.
  originalSpeed = VerticalSpeed;
}

Vector3 BallMovement::Position_Visual() const { return transform().position(); }

void BallMovement::SetPosition_Visual(Vector3 position) { transform().SetPosition(position); }

Vector3 BallMovement::Position_Physical() const {
  if (Rigidbody* rb = body.Get()) return rb->position();
  return transform().position();
}

void BallMovement::SetPosition_Physical(Vector3 position) {
  if (Rigidbody* rb = body.Get()) rb->SetPosition(position);
  transform().SetPosition(position);
}

void BallMovement::fastestSpeed(bool enabled) {
  if (enabled) {
    // The cast drops the fraction: a base of 7 gives 10.5, stored as 10.
    VerticalSpeed = static_cast<int32_t>(static_cast<float>(originalSpeed) * 1.5f);
  } else {
    Tweens::Field(*this, VerticalSpeed, originalSpeed, 2);
  }
}

void BallMovement::FixedUpdate() {
  if (paused) return;  // the body keeps its velocity; the fire hold-back does not count down
  const MainLoop* loop = MainLoop::Instance();
  const bool playing = loop && loop->GetGameState() == GameState::Playing;
  Paddle* paddle = Paddle::Instance();
  Rigidbody* rb = body.Get();
  // The step's view of the pointer: each press and release reaches one step, whatever the
  // frame rate, and a held step measures from the position the previous step saw.
  if (playing && Input::StepPointerPressed()) {
    // A press only sets the starting point; no velocity is written, so the body keeps the last one
    // until the next step.
    mousePreviousPos = PointerWorldPosition();
    if (paddle) paddle->startAutoFire(-1);
  } else if (playing && Input::StepPointerReleased()) {
    if (paddle) paddle->stopAutoFire();
  } else if (playing && Input::StepPointerHeld()) {
    mouseCurrentPos = PointerWorldPosition();
    // With the default factor of 116, a travel of 0.1 units in one step gives 11.6 units per
    // second.
    mouseVelocity.x = (mouseCurrentPos.x - mousePreviousPos.x) * PaddleMoveSpeed;
    mouseVelocity.y = static_cast<float>(VerticalSpeed);
    if (rb) rb->SetVelocity(mouseVelocity);
    mousePreviousPos = mouseCurrentPos;
  } else {
    // Reached outside a run or with no finger down; using a separate vector drops the sideways
    // speed of the last drag.
    verticalVelocity.y = static_cast<float>(VerticalSpeed);
    if (rb) rb->SetVelocity(verticalVelocity);
  }
  // Counts physics steps, in every game state.
  --Paddle::pauseAutoFire;
}

}  // namespace korvane
