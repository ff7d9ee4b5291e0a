/*
 * Joins the pointer's press state with the event system's hit test, which runs only in frames with
 * a press.
 */
#include "ui/tap_down_button.h"

#include "platform/input/input.h"
#include "platform/ui/event_system.h"

namespace korvane {

bool TapDownButton::IsPointerOverUIElement() {
  return EventSystem::Current().IsPointerOverUIElement(Input::PointerPosition());
}

void TapDownButton::LateUpdate() {
  if (Input::PointerPressed() && !IsPointerOverUIElement()) OnTapDown.Invoke();
}

}  // namespace korvane
