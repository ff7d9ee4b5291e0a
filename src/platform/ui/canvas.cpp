/*
 * Lists the canvas with the event system exactly while it is enabled.
 */
#include "platform/ui/canvas.h"

#include "platform/ui/event_system.h"

namespace korvane {

void Canvas::OnEnable() { EventSystem::Current().AddCanvas(this); }
void Canvas::OnDisable() { EventSystem::Current().RemoveCanvas(this); }

}  // namespace korvane
