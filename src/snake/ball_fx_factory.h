#pragma once
// The pool of hit effects: every mark of a ball's hit on a block is a copy of one template,
// taken from here and handed back once its particles have died.
#include "foundation/pool.h"
#include "foundation/scene_singleton.h"
#include "platform/core/transform.h"
#include "snake/ball_fx.h"

namespace korvane {

class BallFxFactory : public Pool<BallFx>, public SceneSingleton<BallFxFactory> {
  KORVANE_COMPONENT(BallFxFactory)

 public:
  Ref<Transform> blockFxsRoot;  // parent of every effect taken from the pool

  // An effect from the pool, under blockFxsRoot (keeping its local values) and switched on,
  // which starts its particles.
  BallFx* CreateBallFx();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnPoolGrown() override;
};

}  // namespace korvane
