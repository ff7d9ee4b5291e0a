#pragma once
// The pool of balls: every head, body ball and fire ball is a copy of one template, taken from
// here and handed back instead of being destroyed.
#include "foundation/pool.h"
#include "foundation/scene_singleton.h"
#include "platform/core/transform.h"
#include "snake/ball.h"

namespace korvane {

class BallFactory : public Pool<Ball>, public SceneSingleton<BallFactory> {
  KORVANE_COMPONENT(BallFactory)

 public:
  Ref<Transform> ballsRoot;  // parent of every ball taken from the pool
  Ref<Transform> headRoot;   // parent of the head

  // A ball from the pool, under ballsRoot (keeping its local values) and switched on. The
  // caller sets its role.
  Ball* CreateBall();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnPoolGrown() override;
};

}  // namespace korvane
