#pragma once
// A full-screen tap catcher: a press that lands on no UI element raises `OnTapDown`, after
// the frame's updates. The primary pointer is the mouse or the first finger, so one test of
// the pointer covers both.
#include "platform/core/component.h"
#include "platform/ui/ui_action.h"

namespace korvane {

class TapDownButton : public Component {
  KORVANE_COMPONENT(TapDownButton)
 public:
  UIAction OnTapDown;

  // Whether the pointer is over a UI element (anything on a canvas that catches it).
  static bool IsPointerOverUIElement();

 protected:
  void LateUpdate() override;
};

}  // namespace korvane
