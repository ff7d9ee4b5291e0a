#pragma once
// A button: a click (a press and a release on it) calls `onClick` while it is interactable,
// and its target graphic shows the state: highlighted under a hovering mouse, darker while
// pressed, faded when not interactable (also when a canvas group above says so).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_action.h"
#include "platform/ui/ui_event.h"

namespace korvane {

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public Component, public UIEventHandler {
  KORVANE_COMPONENT(Button)
 public:
  UIAction onClick;
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // the Graphic on the same object when none is set
  ColorBlock colors;

  // This flag and every canvas group above allow it.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  // The tint the target graphic is drawn with now.
  Color CurrentTint() const;

  UIEventMask HandledUIEvents() const override;
  void OnUIEvent(UIEventType type, PointerEventData& data) override;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace korvane
