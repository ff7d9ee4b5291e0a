#pragma once
// The root of a UI tree. A screen-space canvas covers the screen (its rectangle is the screen
// divided by its scale factor) and is drawn over the world, canvases with a higher
// sortingOrder on top; a world-space canvas is drawn in the world at its object's place, in
// hierarchy order with the sprites, in its own units scaled by its transform.
// While enabled it is listed with the event system, which hit-tests only canvas subtrees.
#include "platform/core/component.h"

namespace korvane {

class Canvas : public Component {
  KORVANE_COMPONENT(Canvas)
 public:
  DrawRole drawRole() const override { return DrawRole::Canvas; }
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace korvane
