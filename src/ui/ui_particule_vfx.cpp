/*
 * Checks after each frame's updates whether the effect still lives; a missing effect counts as
 * finished.
 */
#include "ui/ui_particule_vfx.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace korvane {

void UIParticuleVFX::LateUpdate() {
  const ParticleSystem* effect = particleSystemComponent.Get();
  if (effect && effect->IsAlive()) return;
  if (keptForReuse) gameObject()->SetActive(false);
  else Destroy(gameObject());
}

}  // namespace korvane
