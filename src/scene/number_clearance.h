#pragma once
// The ball count above the snake's head gives way to a pickup's number: while a pickup is near
// enough for the two to overlap, the count fades to a trace, and comes back once it has passed.
// The pickup's number is what the player steers for; the count is always there a moment later.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace korvane {

class Text;

class BallCountClearance : public Component {
  KORVANE_COMPONENT(BallCountClearance)
 public:
  // World units from the count's centre within which a pickup's number overlaps it.
  static constexpr float kAcross = 1.3f, kUp = 0.9f;
  static constexpr float kFadedAlpha = 0.12f;
  static constexpr float kFadePerSecond = 8;

  Ref<Text> text;

  // Whether a pickup at `pickup` overlaps a count at `count` (world positions).
  static bool Overlaps(Vector3 count, Vector3 pickup);

 protected:
  void LateUpdate() override;
};

}  // namespace korvane
