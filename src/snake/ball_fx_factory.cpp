/*
 * Fills the effect pool for the registered instance and hands effects out under one shared root.
 */
#include "snake/ball_fx_factory.h"

namespace korvane {

void BallFxFactory::Awake() {
  if (!RegisterInstance(this)) return;  // a rejected copy fills no pool
  Pool<BallFx>::Awake();
}

void BallFxFactory::OnDestroy() { ReleaseInstance(this); }

void BallFxFactory::OnPoolGrown() {
  // Room for the whole pool, whose effects may all hang here at once.
  if (Transform* t = blockFxsRoot.Get()) t->ReserveChildren(static_cast<size_t>(size));
}

BallFx* BallFxFactory::CreateBallFx() {
  BallFx* fx = CreatePoolInstance();
  fx->transform().SetParent(blockFxsRoot.Get(), false);
  fx->gameObject()->SetActive(true);
  return fx;
}

}  // namespace korvane
