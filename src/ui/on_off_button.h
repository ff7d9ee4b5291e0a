#pragma once
// A switch drawn as a button: each click flips it and reports the new state. It is authored
// on; whoever knows the stored setting clicks it once when the setting is off, so that it
// shows the stored state (the options page does so at its set-up).
#include <functional>

#include "platform/core/component.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace korvane {

class OnOffButton : public Component {
  KORVANE_COMPONENT(OnOffButton)
 public:
  bool isOn = true;
  std::function<void(bool isOn)> onValueChanged;

  // What shows the state: a knob that slides and changes colour, a caption ("ON" or "OFF", in
  // the player's language).
  Ref<Image> knob, track;
  Ref<Text> caption;
  Color onColor{0.18f, 0.72f, 0.45f, 1};
  Color offColor{0.45f, 0.42f, 0.55f, 1};
  float knobTravel = 60;  // canvas units from the middle, right when on

  // Hooks the button on the same object; called by the scene once it is built.
  void Bind(Button& button);
  // What a click does: flip, show, report.
  void Flip();
  // Shows `isOn` without reporting it.
  void Show();
};

}  // namespace korvane
