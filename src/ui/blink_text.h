#pragma once
// A text that fades in and out for ever, `blinkSpeed` of opacity a second, while it is
// enabled. The opacity is not clamped: it turns once it has passed 1 or 0.
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace korvane {

class BlinkText : public Component {
  KORVANE_COMPONENT(BlinkText)
 public:
  Ref<Text> text;  // the text on the same object, found at start
  bool increase = true;
  float blinkSpeed = 1;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace korvane
