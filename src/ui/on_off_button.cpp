/*
 * Keeps a switch's look in step with isOn. A click goes through Flip, which redraws before it
 * reports, so a listener finds the new state already shown.
 */
#include "ui/on_off_button.h"

#include "foundation/localized_text.h"
#include "platform/core/game_object.h"
#include "ui/ui_cues.h"

namespace korvane {

void OnOffButton::Bind(Button& button) {
  Ref<OnOffButton> self = this;
  // The listener holds a Ref rather than `this`, so a click after the component is gone does
  // nothing.
  button.onClick.AddListener([self] {
    if (OnOffButton* b = self.Get()) {
      b->Flip();
      // Read after Flip, so the cue names the new state.
      UICues::Play(b->isOn ? "SwitchOn" : "SwitchOff", b->gameObject()->name());
    }
  });
  Show();
}

void OnOffButton::Flip() {
  isOn = !isOn;
  Show();
  if (onValueChanged) onValueChanged(isOn);
}

void OnOffButton::Show() {
  if (Image* t = track.Get()) t->color = isOn ? onColor : offColor;
  if (Image* k = knob.Get()) {
    Transform& at = k->gameObject()->transform();
    Vector3 p = at.localPosition();
    p.x = isOn ? knobTravel : -knobTravel;
    at.SetLocalPosition(p);
  }
  if (Text* c = caption.Get()) c->SetText(LocalizedText::GetLocalizedText(isOn ? "ON" : "OFF"));
}

}  // namespace korvane
