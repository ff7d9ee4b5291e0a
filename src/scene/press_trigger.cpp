/*
 * Turns a pointer press into onPress and marks the event used, unless a canvas group forbids
 * interaction.
 */
#include "scene/press_trigger.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace korvane {

void PressTrigger::OnUIEvent(UIEventType type, PointerEventData& data) {
  if (type != UIEventType::PointerDown || !GroupsAllowInteraction(*gameObject())) return;
  data.used = true;
  onPress.Invoke();
}

}  // namespace korvane
