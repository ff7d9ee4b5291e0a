#pragma once
// The small burst that marks a ball's hit on a block (pooled by BallFxFactory), and the block's
// break burst (pooled by BlockBreakFxFactory). Once its particles have died it goes back to its
// pool, or is destroyed when it has none.
#include "foundation/pool_instance.h"
#include "platform/core/math.h"
#include "platform/render/particle_system.h"

namespace korvane {

class BallFx : public PoolInstance {
  KORVANE_COMPONENT(BallFx)

 public:
  Ref<ParticleSystem> particleSystemComponent;

  // The start colour of the particles: the maximum colour (the colour itself in single-colour
  // mode) and, with `MinAsWell`, the minimum too.
  void setFXColor(Color color, bool MinAsWell);
  // Every particle system of the effect, its children's included, starts in this one colour.
  void setBlockFXColor(Color color);

 protected:
  void LateUpdate() override;
};

}  // namespace korvane
