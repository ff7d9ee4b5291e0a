/*
 * Fires a volley from Start and then on a fixed beat, looking up the current head's owner anew for
 * each one.
 */
#include "snake/ball_blaster.h"

#include <string>

#include "platform/core/game_object.h"
#include "snake/ball.h"
#include "snake/fire_ball.h"
#include "snake/paddle.h"

namespace korvane {

void BallBlaster::Start() { InvokeRepeating("fireNow", 0, speed); }

void BallBlaster::fireNow() {
  if (number <= 0) return;
  const Paddle* snake = Paddle::Instance();
  Ball* head = snake ? snake->MainBall() : nullptr;
  Paddle* owner = head ? head->paddle.Get() : nullptr;
  if (!owner) return;  // no snake to fire from
  // A launch that yields no ball is skipped, so the numbers in the names can have gaps.
  for (int32_t order = 0; order < number; ++order)
    if (Ball* ball = FireBalls::Launch(order, owner->transform(), nullptr))
      ball->gameObject()->SetName("Fire-" + std::to_string(order));
}

}  // namespace korvane
