#pragma once
// The snake's objects of the scene "main": the ball pool with its template and containers,
// the head's hit cooldown, the ball manager and the snake itself with its label. Scenario
// tests build them alone.
#include "platform/core/math.h"

namespace korvane {

class Paddle;
class BallFactory;
class BallFxFactory;
class BallManager;
class BallMovementManager;
class TuningFile;

struct SnakeObjects {
  Paddle* paddle = nullptr;
  BallFactory* factory = nullptr;
  BallFxFactory* effects = nullptr;  // the hit effects of balls on blocks
  BallManager* ballManager = nullptr;
  BallMovementManager* movementManager = nullptr;
};

// Where the snake starts: a quarter of the view above its bottom edge.
inline constexpr Vector3 kSnakeStart{0, -4.8f, 0};

// Applies the records "Ball", "BallTemplate", "BallMovement", "BallFactory", "BallFxFactory",
// "Paddle" and "BallMovementManager" of the file; throws TuningError for a bad value.
SnakeObjects BuildSnakeObjects(TuningFile& snake, Vector3 start = kSnakeStart);

}  // namespace korvane
