// A ball's side of a counted block contact.
#include "level/block.h"
#include "level/session_link.h"
#include "snake/ball.h"
#include "snake/ball_manager.h"
#include "snake/paddle.h"

namespace korvane {

void Ball::Hit(Block* block, Vector3 /*impactPoint: the hit effect's place, once effects land*/) {
  if (Paddle* snake = paddle.Get()) snake->Hit(this, block);
  if (!LevelSession::Invincible() && block)
    if (BallManager* manager = BallManager::Instance()) manager->currentFireColor = block->blockColor;
  // A fire ball vanishes at once but returns later, so that its trail can fade.
  BackToPool(type == BallType::FireBall ? 1.5f : 0.0f);
}

}  // namespace korvane
