/*
 * Keeps hover and press flags from pointer events, and each LateUpdate turns them into a tint on
 * the target graphic. Clicks and submits both end in onClick. Interactability is worked out afresh
 * at each use from the button's own flag and the canvas groups above.
 */
#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace korvane {

void Button::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
}

// Every frame, since canvas groups above can change interactability without telling us.
void Button::LateUpdate() {
  if (Graphic* g = targetGraphic.Get()) g->stateTint = CurrentTint();
}

void Button::OnDisable() {
  // A disabled button receives no events, so a flag left set would miss its exit or release.
  hovered_ = false;
  pressed_ = false;
  if (Graphic* g = targetGraphic.Get()) g->stateTint = Color::White();
}

bool Button::IsInteractable() const { return interactable && GroupsAllowInteraction(*gameObject()); }

Color Button::CurrentTint() const {
  if (!IsInteractable()) return colors.disabledColor;
  if (pressed_) return colors.pressedColor;
  if (hovered_) return colors.highlightedColor;
  return colors.normalColor;
}

// Select and Deselect need no action here, but claiming Select lets a press select the button, and
// Submit goes to the selected object.
UIEventMask Button::HandledUIEvents() const {
  return MaskOf(UIEventType::PointerEnter, UIEventType::PointerExit, UIEventType::PointerDown, UIEventType::PointerUp,
                UIEventType::PointerClick, UIEventType::Submit, UIEventType::Select, UIEventType::Deselect);
}

void Button::OnUIEvent(UIEventType type, PointerEventData& data) {
  switch (type) {
    case UIEventType::PointerEnter: hovered_ = true; break;
    case UIEventType::PointerExit: hovered_ = false; break;
    case UIEventType::PointerDown: pressed_ = IsInteractable(); break;
    case UIEventType::PointerUp: pressed_ = false; break;
    case UIEventType::PointerClick:
    case UIEventType::Submit:
      // Checked again because interactability may have changed since the press.
      if (IsInteractable()) {
        data.used = true;
        onClick.Invoke();
      }
      break;
    default: break;
  }
}

}  // namespace korvane
