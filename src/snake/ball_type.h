#pragma once
#include <cstdint>

namespace korvane {

// The role of a ball; every ball of the pool takes each role in turn.
enum class BallType : int32_t {
  Default = 0,   // a body ball of the snake
  FireBall = 1,  // a ball fired at the blocks
  MainBall = 2,  // the snake's head
  MenuBall = 3,  // a ball shown outside play; only a template carries it
};

}  // namespace korvane
