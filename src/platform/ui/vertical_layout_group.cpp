#include "platform/ui/vertical_layout_group.h"

#include <algorithm>

namespace korvane {
namespace {
// 0 left/top, 0.5 centre, 1 right/bottom.
float HorizontalFraction(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperCenter: case TextAnchor::MiddleCenter: case TextAnchor::LowerCenter: return 0.5f;
    case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}
float VerticalFraction(TextAnchor a) {
  switch (a) {
    case TextAnchor::MiddleLeft: case TextAnchor::MiddleCenter: case TextAnchor::MiddleRight: return 0.5f;
    case TextAnchor::LowerLeft: case TextAnchor::LowerCenter: case TextAnchor::LowerRight: return 1;
    default: return 0;
  }
}
}  // namespace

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
  float y = own.yMax() - padding.top - (childForceExpandHeight ? 0.0f : free * VerticalFraction(childAlignment));
  const float hx = HorizontalFraction(childAlignment);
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
