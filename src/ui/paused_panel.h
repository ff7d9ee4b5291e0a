#pragma once
// A panel shown while the game's clock is stopped (the pause, the quit question): no physics
// step runs at a time scale of 0, so its fades run in the frame's update instead.
#include "ui/ui_panel.h"

namespace korvane {

class PausedPanel : public UIPanel {
  KORVANE_COMPONENT(PausedPanel)
 protected:
  Tween ShowAnimation() override { return Fade(1, FadeInTime, UpdateType::Normal); }
  Tween HideAnimation() override { return Fade(0, FadeOutTime, UpdateType::Normal); }
};

}  // namespace korvane
