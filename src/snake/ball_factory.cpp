#include "snake/ball_factory.h"

namespace korvane {

void BallFactory::Awake() {
  if (!RegisterInstance(this)) return;  // a rejected copy fills no pool
  Pool<Ball>::Awake();
}

void BallFactory::OnDestroy() { ReleaseInstance(this); }

Ball* BallFactory::CreateBall() {
  Ball* ball = CreatePoolInstance();
  ball->transform().SetParent(ballsRoot.Get(), false);
  ball->gameObject()->SetActive(true);
  return ball;
}

}  // namespace korvane
