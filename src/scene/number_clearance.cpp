/*
 * Each late update compares the label's position with the active children of the pickup container,
 * stops at the first that overlaps, and moves the label's alpha one step towards faint or full.
 */
#include "scene/number_clearance.h"

#include <algorithm>
#include <cmath>

#include "level/level_factories.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/ui/text.h"

namespace korvane {

bool BallCountClearance::Overlaps(Vector3 count, Vector3 pickup) {
  return std::fabs(pickup.x - count.x) < kAcross && std::fabs(pickup.y - count.y) < kUp;
}

void BallCountClearance::LateUpdate() {
  Text* label = text.Get();
  if (!label) return;
  bool near = false;
  const Vector3 at = label->transform().position();
  if (const BallItemFactory* pickups = BallItemFactory::Instance())
    if (const Transform* placed = pickups->container.Get())
      for (const GameObject* child : placed->children())
        if (child->activeInHierarchy() && Overlaps(at, child->transform().position())) {
          near = true;
          break;
        }
  const float target = near ? kFadedAlpha : 1;
  const float step = kFadePerSecond * Time::deltaTime();
  // The clamp to the target keeps a long frame from overshooting it; at 8 per second the way from
  // 1 down to 0.12 takes 0.11 s.
  label->color.a = label->color.a < target ? std::min(target, label->color.a + step) : std::max(target, label->color.a - step);
}

}  // namespace korvane
