/*
 * Recolours a particle effect and, from LateUpdate, ends it once its own particle system has died.
 */
#include "snake/ball_fx.h"

#include "platform/core/game_object.h"

namespace korvane {
namespace {

// Goes down the whole object tree, passing through objects that have no particle system
// themselves.
void SetAllStartColors(GameObject& object, Color color) {
  for (const auto& c : object.components())
    if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) ps->main.startColor = MinMaxColor(color);
  for (GameObject* child : object.transform().children()) SetAllStartColors(*child, color);
}

}  // namespace

void BallFx::setFXColor(Color color, bool MinAsWell) {
  ParticleSystem* ps = particleSystemComponent.Get();
  if (!ps) return;
  MinMaxColor start = ps->main.startColor;
  if (MinAsWell) start.colorMin = color;
  start.colorMax = color;
  ps->main.startColor = start;
}

void BallFx::setBlockFXColor(Color color) { SetAllStartColors(*gameObject(), color); }

void BallFx::LateUpdate() {
  const ParticleSystem* ps = particleSystemComponent.Get();
  // A missing particle system counts as finished, so such an effect ends at its first LateUpdate.
  if (ps && ps->IsAlive()) return;
  DestroyPoolInstance();
}

}  // namespace korvane
