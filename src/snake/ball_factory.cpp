#include "snake/ball_factory.h"

#include "platform/tween/tweens.h"

namespace korvane {

void BallFactory::Awake() {
  if (!RegisterInstance(this)) return;  // a rejected copy fills no pool
  Pool<Ball>::Awake();
}

void BallFactory::OnDestroy() { ReleaseInstance(this); }

void BallFactory::OnPoolGrown() {
  // Any ball may end up under either root, and rests there while in the pool.
  for (const Ref<Transform>& root : {ballsRoot, headRoot})
    if (Transform* t = root.Get()) t->ReserveChildren(static_cast<size_t>(size));
  // The star runs its colour cycle on every ball at once, a sequence and seven tweens each
  // (Bonus::GenerateInvinsibleAnimOnImage); the room for it comes with the ball, not in a run.
  // One block of room is kept for the rest of the scene's tweens.
  constexpr size_t kStarTweensPerBall = 8, kOtherTweens = 256, kOtherSequences = 64;
  const auto balls = static_cast<size_t>(size);
  Tweens::Reserve(balls * kStarTweensPerBall + kOtherTweens, balls + kOtherSequences);
  // A fired ball waits on two invocations at most (its launch and its removal check).
  constexpr size_t kInvocationsPerBall = 2, kOtherInvocations = 64;
  Engine::Current().ReserveInvocations(balls * kInvocationsPerBall + kOtherInvocations);
}

Ball* BallFactory::CreateBall() {
  Ball* ball = CreatePoolInstance();
  ball->transform().SetParent(ballsRoot.Get(), false);
  ball->gameObject()->SetActive(true);
  return ball;
}

}  // namespace korvane
