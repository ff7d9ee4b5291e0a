#pragma once
// A control that acts on the press, not on the release: the tap-to-play area starts the run
// the moment the finger lands, so that the same touch goes on to steer the snake.
#include "platform/core/component.h"
#include "platform/ui/ui_action.h"
#include "platform/ui/ui_event.h"

namespace korvane {

class PressTrigger : public Component, public UIEventHandler {
  KORVANE_COMPONENT(PressTrigger)
 public:
  UIAction onPress;

  UIEventMask HandledUIEvents() const override { return MaskOf(UIEventType::PointerDown); }
  void OnUIEvent(UIEventType type, PointerEventData& data) override;
};

}  // namespace korvane
