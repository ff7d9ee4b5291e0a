#include "snake/ball_factory.h"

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
}

Ball* BallFactory::CreateBall() {
  Ball* ball = CreatePoolInstance();
  ball->transform().SetParent(ballsRoot.Get(), false);
  ball->gameObject()->SetActive(true);
  return ball;
}

}  // namespace korvane
