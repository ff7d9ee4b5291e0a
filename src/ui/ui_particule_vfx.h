#pragma once
// Removes a particle effect's object once the effect has finished, or switches it off when it
// is kept to be played again.
#include "platform/core/component.h"
#include "platform/render/particle_system.h"

namespace korvane {

class UIParticuleVFX : public Component {
  KORVANE_COMPONENT(UIParticuleVFX)
 public:
  Ref<ParticleSystem> particleSystemComponent;
  bool keptForReuse = false;

 protected:
  void LateUpdate() override;
};

}  // namespace korvane
