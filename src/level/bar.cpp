#include "level/bar.h"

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
    const Vector3 scale = rect->transform().localScale();
    rect->sizeDelta = {scale.x != 0 ? width / scale.x : width, scale.y != 0 ? height / scale.y : height};
  }
  if (BoxCollider* box = boxCollider.Get()) box->SetSize({width, height - 0.16f, 0});
}

}  // namespace korvane
