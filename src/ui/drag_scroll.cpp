/*
 * Turns drags and wheel steps into an offset and places the content by it. Both go through
 * ScrollTo, which limits the offset to the content's range and is the one place that moves the
 * content. Drag distances are first divided by the viewport's scale on screen.
 */
#include "ui/drag_scroll.h"

#include <algorithm>

#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_scaler.h"

namespace korvane {
namespace {

// Screen pixels per unit of `o`'s own rectangle: the canvas's scale times the vertical scales
// of the objects between.
float PixelsPerUnit(const GameObject& o) {
  float scale = 1;
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    // The nearest scaler ends the walk: local scales of 0.5 and 1 under a factor of 2 give 0.5 * 1
    // * 2 = 1.
    if (const CanvasScaler* scaler = t->gameObject()->GetComponent<CanvasScaler>())
      return scale * scaler->ScaleFactorFor(
                         {static_cast<float>(AppInfo::ScreenWidth()), static_cast<float>(AppInfo::ScreenHeight())});
    scale *= t->localScale().y;
  }
  return scale;
}

}  // namespace

UIEventMask DragScroll::HandledUIEvents() const {
  return MaskOf(UIEventType::InitializePotentialDrag, UIEventType::BeginDrag, UIEventType::Drag, UIEventType::EndDrag,
                UIEventType::Scroll);
}

void DragScroll::ScrollTo(float offset) {
  RectTransform* rect = content.Get();
  if (!rect) return;
  // The resting y is read once, before the first move; reading it again later would add the offset
  // already applied.
  if (!rested_) {
    restY_ = rect->anchoredPosition.y;
    rested_ = true;
  }
  offset_ = std::clamp(offset, 0.0f, MaxOffset());
  rect->anchoredPosition.y = restY_ + offset_;
}

void DragScroll::OnUIEvent(UIEventType type, PointerEventData& data) {
  // The floor keeps the division below finite when a parent is scaled to 0.
  const float scale = std::max(0.001f, PixelsPerUnit(*gameObject()));
  // At a scale of 1.5, a drag of 30 pixels moves the content by 20 units.
  if (type == UIEventType::Drag) ScrollTo(offset_ + data.delta.y / scale);
  else if (type == UIEventType::Scroll) ScrollTo(offset_ - data.scrollDelta.y * 60);
}

}  // namespace korvane
