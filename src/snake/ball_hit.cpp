// A ball's side of a counted block contact.
#include "level/block.h"
#include "session/main_loop.h"
#include "snake/ball.h"
#include "snake/ball_fx_factory.h"
#include "snake/ball_manager.h"
#include "snake/fire_ball.h"
#include "snake/paddle.h"

namespace korvane {

void Ball::Hit(Block* block, Vector3 impactPoint) {
  if (BallFxFactory* effects = BallFxFactory::Instance()) {
    BallFx* fx = effects->CreateBallFx();
    fx->transform().SetPosition(impactPoint);
    if (block) fx->setFXColor(block->blockColor, true);
  }
  if (Paddle* snake = paddle.Get()) snake->Hit(this, block);
  if (!MainLoop::IsInvincible() && block)
    if (BallManager* manager = BallManager::Instance()) manager->currentFireColor = block->blockColor;
  // A fire ball vanishes at once but returns later, so that its trail can fade.
  BackToPool(type == BallType::FireBall ? FireBalls::kReturnAfterHitSeconds : 0.0f);
}

}  // namespace korvane
