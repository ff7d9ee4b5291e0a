#pragma once
// The pool of block break bursts: copies of the session's break template, handed back once
// their particles have died. Breaks come many at a time (a line broken by a volley, the whole
// screen on a revive), and a pooled burst costs no copy of the template to play.
#include <optional>

#include "foundation/pool.h"
#include "foundation/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "snake/ball_fx.h"

namespace korvane {

class BlockBreakFxFactory : public Pool<BallFx>, public SceneSingleton<BlockBreakFxFactory> {
  KORVANE_COMPONENT(BlockBreakFxFactory)

 public:
  Ref<Transform> burstsRoot;  // parent of every burst taken from the pool

  // A burst from the pool at `position`, in one colour (setBlockFXColor) when one is given,
  // switched on once it is coloured, so that its particles leave in that colour.
  BallFx* CreateBlockBreakFx(Vector3 position, std::optional<Color> color);

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnPoolGrown() override;
};

}  // namespace korvane
