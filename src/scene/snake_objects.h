#pragma once
// The snake's objects of the scene "main": the ball pool with its template and containers,
// the head's hit cooldown, the ball manager with the star's ball material, the snake itself with
// its label, and the hit and break effects. Scenario tests build them alone.
#include "platform/core/math.h"

namespace korvane {

class GameObject;
class Paddle;
class BallFactory;
class BallFxFactory;
class BlockBreakFxFactory;
class BallManager;
class BallMovementManager;
class TuningFile;

struct SnakeObjects {
  Paddle* paddle = nullptr;
  BallFactory* factory = nullptr;
  BallFxFactory* effects = nullptr;  // the hit effects of balls on blocks
  GameObject* blockBreakEffect = nullptr;  // the switched-off template of a block's break burst
  BlockBreakFxFactory* breakEffects = nullptr;  // its pool
  BallManager* ballManager = nullptr;
  BallMovementManager* movementManager = nullptr;
};

// Where the snake starts: a quarter of the view above its bottom edge.
inline constexpr Vector3 kSnakeStart{0, -4.8f, 0};

// Applies the records "Ball", "BallTemplate", "BallMovement", "BallFactory", "BallFxFactory",
// "BlockBreakFxFactory", "Paddle" and "BallMovementManager" of the file; throws TuningError
// for a bad value.
SnakeObjects BuildSnakeObjects(TuningFile& snake, Vector3 start = kSnakeStart);

}  // namespace korvane
