/*
 * Fills a pool of break bursts and plays one at a given place, recoloured on request.
 */
#include "snake/block_break_fx_factory.h"

#include "platform/core/game_object.h"

namespace korvane {

void BlockBreakFxFactory::Awake() {
  if (!RegisterInstance(this)) return;  // a rejected copy fills no pool
  Pool<BallFx>::Awake();
}

void BlockBreakFxFactory::OnDestroy() { ReleaseInstance(this); }

void BlockBreakFxFactory::OnPoolGrown() {
  if (Transform* t = burstsRoot.Get()) t->ReserveChildren(static_cast<size_t>(size));
}

BallFx* BlockBreakFxFactory::CreateBlockBreakFx(Vector3 position, std::optional<Color> color) {
  BallFx* fx = CreatePoolInstance();
  fx->transform().SetParent(burstsRoot.Get(), false);
  // Set after the parenting, which keeps local values and so would shift a world position set
  // earlier by the root's own placement.
  fx->transform().SetPosition(position);
  if (color) fx->setBlockFXColor(*color);
  fx->gameObject()->SetActive(true);
  return fx;
}

}  // namespace korvane
