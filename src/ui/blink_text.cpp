/*
 * Moves a text's opacity back and forth by a step proportional to the frame's time, and skips the
 * step while the text is disabled.
 */
#include "ui/blink_text.h"

#include "platform/core/game_object.h"
#include "platform/core/time.h"

namespace korvane {

void BlinkText::Start() {
  text = gameObject()->GetComponent<Text>();
  increase = true;
  if (Text* t = text.Get()) t->color.a = 0;
}

void BlinkText::Update() {
  Text* t = text.Get();
  if (!t || !t->enabled()) return;
  const float a = t->color.a;
  // The limit is tested together with the direction, so an opacity still above 1 on its way down
  // does not turn again.
  if (increase && a >= 1) increase = false;
  else if (!increase && a <= 0) increase = true;
  t->color.a = a + (increase ? 1.0f : -1.0f) * blinkSpeed * Time::deltaTime();
}

}  // namespace korvane
