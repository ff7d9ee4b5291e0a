#pragma once
// The celebration particles of the session controller: the celebration burst and the bottom
// fountain (templates, switched off, whose copies remove themselves once played) and the
// confetti of the game-over screen, which hang under the main camera, so that they stay on the
// screen while the camera climbs; and the options page's confetti, on a screen canvas of its
// own over the pages, where the page's card does not hide it.
#include "platform/core/game_object.h"
#include "platform/render/particle_system.h"

namespace korvane {

class MainLoop;

struct EffectObjects {
  GameObject* celebration = nullptr;
  GameObject* bottom = nullptr;
  GameObject* bottomParent = nullptr;  // at the bottom edge of the view
  ParticleSystem* confetti = nullptr;
  ParticleSystem* pageConfetti = nullptr;
};

// `viewWidth` and `viewHeight`: the camera's view in world units.
EffectObjects BuildEffectObjects(GameObject& camera, float viewWidth, float viewHeight);
// Hands the controller its effect references.
void ConnectEffects(MainLoop& loop, GameObject& camera, const EffectObjects& effects);

}  // namespace korvane
