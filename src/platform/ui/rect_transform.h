#pragma once
// The layout of a UI element inside its parent's rectangle: anchors (fractions of the
// parent), the anchored position of the pivot relative to the anchors, the size added to the
// anchors' span, and the pivot (a fraction of the element's own size).
//
// The element's pivot sits at lerp(anchor points, pivot) + anchoredPosition in the parent's
// rectangle; its object's local position, rotation and scale then apply around the pivot,
// so tweens of either move it. An object without a RectTransform counts as an empty
// rectangle at its own origin, which is how UI under world objects (a block's number)
// places itself; UI in the world counts 100 units to the world unit (see DrawList).
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace korvane {

class RectTransform : public Component {
  KORVANE_COMPONENT(RectTransform)
 public:
  DrawRole drawRole() const override { return DrawRole::RectTransform; }
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};
};

}  // namespace korvane
