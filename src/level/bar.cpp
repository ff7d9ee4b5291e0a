#include "level/bar.h"

#include "platform/render/draw_list.h"

namespace korvane {

void Bar::SetHeight(float h) {
  if (h == height) return;
  height = h;
  OnSizeChange();
}

void Bar::SetWidth(float w) {
  if (w == width) return;
  width = w;
  OnSizeChange();
}

void Bar::OnSizeChange() {
  if (RectTransform* rect = imageRect.Get()) {
    // The picture counts in hundredths of a world unit, the bar in world units.
    const Vector3 scale = rect->transform().localScale();
    const float w = width * kUiUnitsPerWorldUnit, h = height * kUiUnitsPerWorldUnit;
    rect->sizeDelta = {scale.x != 0 ? w / scale.x : w, scale.y != 0 ? h / scale.y : h};
  }
  if (BoxCollider* box = boxCollider.Get()) box->SetSize({width, height - 0.16f, 0});
}

}  // namespace korvane
