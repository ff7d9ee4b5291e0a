#pragma once
// Removes a particle effect's object once the effect has finished.
#include "platform/core/component.h"
#include "platform/render/particle_system.h"

namespace korvane {

class UIParticuleVFX : public Component {
  KORVANE_COMPONENT(UIParticuleVFX)
 public:
  Ref<ParticleSystem> particleSystemComponent;

 protected:
  void LateUpdate() override;
};

}  // namespace korvane
