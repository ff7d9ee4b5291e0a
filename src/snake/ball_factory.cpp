#include "snake/ball_factory.h"

namespace korvane {

void BallFactory::Awake() {
  if (!RegisterInstance(this)) return;  // a rejected copy fills no pool
  Pool<Ball>::Awake();
}

void BallFactory::OnDestroy() { ReleaseInstance(this); }

Ball* BallFactory::CreateBall() {
  Ball* ball = CreatePoolInstance();
  // Any ball may end up under either root, and rests there while in the pool.
  for (const Ref<Transform>& root : {ballsRoot, headRoot})
    if (Transform* t = root.Get()) t->ReserveChildren(static_cast<size_t>(size));
  ball->transform().SetParent(ballsRoot.Get(), false);
  ball->gameObject()->SetActive(true);
  return ball;
}

}  // namespace korvane
