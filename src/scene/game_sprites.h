#pragma once
// The game's art: world sprites (ball, block, bar, mixer paddle, star, ball pickup, particle
// dots) and UI sprites (panels, buttons, menu icons), painted by the engine's sprite library.
#include "platform/core/component.h"

namespace korvane {

// Registers the game's painters with the sprite library; idempotent.
void RegisterGameSprites();

// Draws the art once the camera has its size for the screen: after the first frame's late
// updates (the camera fits the corridor in its own), before that frame is rendered. Does
// nothing more afterwards; a resized window redraws through its runner.
class SharpArt final : public Component {
  KORVANE_COMPONENT(SharpArt)

 protected:
  void LateUpdate() override;
};

}  // namespace korvane
