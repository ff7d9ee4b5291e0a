#include "platform/ui/vertical_layout_group.h"

#include <algorithm>

namespace korvane {
void VerticalLayoutGroup::Arrange(Rect own, std::span<const Vector2> sizes, std::span<Rect> out) const {
  const size_t n = std::min(sizes.size(), out.size());
  if (n == 0) return;
  const float innerW = own.width - padding.left - padding.right;
  const float innerH = own.height - padding.top - padding.bottom;
  float content = spacing * static_cast<float>(n - 1);
  for (size_t i = 0; i < n; ++i) content += sizes[i].y;
  const float free = std::max(0.0f, innerH - content);
  const float extraEach = childForceExpandHeight ? free / static_cast<float>(n) : 0.0f;
  // Leftover height (when not shared out) places the stack by the alignment.
  float y = own.yMax() - padding.top - (childForceExpandHeight ? 0.0f : free * AlignmentDown(childAlignment));
  const float hx = AlignmentAcross(childAlignment);
  for (size_t i = 0; i < n; ++i) {
    float w = sizes[i].x;
    if (childControlWidth && childForceExpandWidth) w = innerW;
    float slot = sizes[i].y + extraEach;
    float h = childControlHeight ? slot : sizes[i].y;
    float x = own.x + padding.left + (innerW - w) * hx;
    // A child that keeps its height sits at the top of its slot.
    out[i] = Rect{x, y - h, w, h};
    y -= slot + spacing;
  }
}

}  // namespace korvane
