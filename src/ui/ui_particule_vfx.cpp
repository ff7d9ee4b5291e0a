/*
 * Checks the effect every frame and destroys its own object; a missing effect counts as finished.
 */
#include "ui/ui_particule_vfx.h"

#include "platform/core/engine.h"

namespace korvane {

void UIParticuleVFX::LateUpdate() {
  const ParticleSystem* effect = particleSystemComponent.Get();
  if (!effect || !effect->IsAlive()) Destroy(gameObject());
}

}  // namespace korvane
