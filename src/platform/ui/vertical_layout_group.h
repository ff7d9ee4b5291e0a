#pragma once
// Stacks the active children that have a RectTransform from the top of the element down,
// inside the padding, `spacing` apart. The group places them itself every layout pass
// (their anchors and anchored positions are not used while they are in the group); a
// negative padding lets the stack start outside the rectangle.
#include <span>

#include "platform/core/component.h"
#include "platform/render/sprite.h"
#include "platform/ui/text.h"

namespace korvane {

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class VerticalLayoutGroup : public Component {
  KORVANE_COMPONENT(VerticalLayoutGroup)
 public:
  DrawRole drawRole() const override { return DrawRole::VerticalLayoutGroup; }
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;   // set widths (to the inner width when force-expanded)
  bool childControlHeight = false;  // let heights grow with force-expand
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = false;  // share the free height among the children

  // Rectangles, in the group's own local space, for children of these sizes (in order),
  // inside the group's rectangle `own`. `out` has one entry per size.
  void Arrange(Rect own, std::span<const Vector2> sizes, std::span<Rect> out) const;
};

}  // namespace korvane
