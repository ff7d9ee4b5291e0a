#pragma once
// A contact made by hand: the ball touches the block's underside, as the physics step reports
// it, at the ball's position unless told where.
#include <optional>

#include "level/block.h"
#include "platform/physics/collision.h"
#include "snake/ball.h"

namespace korvane::test {

inline void TouchFromBelow(Block& block, Ball& ball, std::optional<Vector3> at = std::nullopt) {
  Collision c;
  c.gameObject = ball.gameObject();
  c.collider = ball.col.Get();
  c.contactCount = 1;
  c.points[0].normal = {0, 1, 0};
  c.points[0].point = at.value_or(ball.transform().position());
  block.UpdateCollision(c);
}

}  // namespace korvane::test
