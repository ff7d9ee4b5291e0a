// Fire balls: the launch of one ball of a volley and its flight until a block or the bottom of
// the screen ends it.
#include "snake/fire_ball.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "session/main_loop.h"
#include "snake/ball.h"
#include "snake/ball_factory.h"
#include "snake/ball_movement.h"
#include "snake/field_view.h"
#include "snake/paddle.h"

namespace korvane {

void FireBalls::ResetStatics() { launched = 0; }

Ball* FireBalls::Launch(int32_t order, Transform& from, Paddle* owner) {
  static const bool registered = (Engine::RegisterStaticReset(&FireBalls::ResetStatics), true);
  (void)registered;
  BallFactory* factory = BallFactory::Instance();
  if (!factory) return nullptr;
  Ball* ball = factory->CreateBall();
  if (owner) {
    if (Collider* c = ball->col.Get()) c->SetMaterial(ball->BouncyBall);
    ball->paddle = owner;  // a later block contact reaches the snake's Hit, which ignores it
  }
  if (BallMovement* mover = ball->movementController.Get()) mover->SetActive(false);
  ball->showNow(false);
  ball->transform().SetPosition(from.position());
  ball->setAsFireBall(order);
  ball->fire(order, from);
  return ball;
}

void Ball::fire(int order, Transform& from) {
  // The trail stays off while the hidden ball waits, so that it draws no streak of the fall.
  showTrail(false);
  launchFrom = &from;
  // A delayed call rather than a routine: a volley is up to 25 launches, five times a second,
  // and a delayed call is a reused slot where a routine would be a new frame each time.
  Invoke("launchNow", static_cast<float>(order) * FireBalls::kLaunchStaggerSeconds);
  // During the star each ball cycles the colours from its own entry until it goes back to its
  // pool, which ends the cycle.
  if (MainLoop::IsInvincible()) doInvinsibleAnim(order);
}

void Ball::launchNow() {
  if (PoolInstanceIsDestroyed() || type != BallType::FireBall) return;
  const Transform* from = launchFrom.Get();
  launchFrom.Reset();
  if (!from) return;  // the node has gone: the ball stays hidden and falls off the screen
  const Vector3 at = from->position() + Vector3{0, FireBalls::kLaunchHeight, 0};
  if (Rigidbody* body = rb.Get()) {
    body->SetPosition(at);
    body->AddImpulse({0, FireBalls::kLaunchImpulse, 0});
  } else {
    transform().SetPosition(at);
  }
  showTrail(true);
  showNow(true);
  ++FireBalls::launched;
}

void Ball::programRemoveFireBallIfNeeded() {
  lastTestPosition.reset();
  InvokeRepeating("removeFireBallIfNeeded", FireBalls::kRemoveTestSeconds, FireBalls::kRemoveTestSeconds);
}

void Ball::unprogramRemoveFireBallIfNeeded() { CancelInvoke("removeFireBallIfNeeded"); }

bool Ball::settledSinceLastTest() {
  const Vector3 at = transform().position();
  const std::optional<Vector3> before = lastTestPosition;
  lastTestPosition = at;
  // A ball waiting for its launch is still to fly; one that hit a block is kinematic, already on
  // its way back with its trail fading; one without a body never falls anywhere.
  const Rigidbody* body = rb.Get();
  if (!before || launchFrom || !body || body->isKinematic() || !body->detectCollisions()) return false;
  return (at - *before).SqrMagnitude() < FireBalls::kSettledUnits * FireBalls::kSettledUnits;
}

void Ball::removeFireBallIfNeeded() {
  if (type != BallType::FireBall || PoolInstanceIsDestroyed()) return;
  if (!mainCamera) mainCamera = Camera::main();
  const Camera* camera = mainCamera.Get();
  // Below the reference view, whatever the window shows: a taller screen keeps no ball longer.
  const bool below =
      camera && FieldView::ToReferencePixels(*camera, transform().position()).y < FireBalls::kRemoveBelowPixels;
  // Tested on every call, so that the next test compares with where this one found the ball.
  const bool settled = settledSinceLastTest();
  if (!below && !settled) return;
  CancelInvoke("launchNow");
  launchFrom.Reset();
  BackToPool(0);
}

}  // namespace korvane
