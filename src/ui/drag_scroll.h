#pragma once
// A viewport whose content scrolls up and down with a drag, when the content is taller than
// the viewport. A press that turns into a drag is no click, so cells inside it are not tapped
// by a scroll.
#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace korvane {

class DragScroll : public Component, public UIEventHandler {
  KORVANE_COMPONENT(DragScroll)
 public:
  Ref<RectTransform> content;  // moved along y; its anchored y is 0 at the top
  float contentHeight = 0;     // canvas units
  float viewportHeight = 0;    // canvas units

  // How far the content can move: 0 when it fits.
  float MaxOffset() const { return contentHeight > viewportHeight ? contentHeight - viewportHeight : 0; }
  float Offset() const { return offset_; }
  void ScrollTo(float offset);

  UIEventMask HandledUIEvents() const override;
  void OnUIEvent(UIEventType type, PointerEventData& data) override;

 private:
  float offset_ = 0;
  float restY_ = 0;
  bool rested_ = false;
};

}  // namespace korvane
