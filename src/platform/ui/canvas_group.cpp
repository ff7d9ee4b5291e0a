/*
 * Climbs from the object to the root; the first enabled group that forbids interaction, or ignores
 * its parents, ends the walk.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/game_object.h"

namespace korvane {

bool GroupsAllowInteraction(const GameObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

}  // namespace korvane
