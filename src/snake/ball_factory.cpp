#include "snake/ball_factory.h"

#include "platform/tween/tweens.h"
#include "snake/ball_manager.h"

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
  // The star may run its colour cycle on every ball at once, and a skin may spin every fired
  // ball: the room for both comes with the ball, not in a run. The rest of the scene's tweens
  // get one block of room.
  constexpr size_t kOtherTweens = 256, kOtherSequences = 64;
  const auto balls = static_cast<size_t>(size);
  if (BallManager* manager = BallManager::Instance()) manager->cycles.Reserve(balls);
  Tweens::Reserve(balls + kOtherTweens, kOtherSequences);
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
