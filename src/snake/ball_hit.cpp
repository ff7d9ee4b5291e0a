// A ball's side of a counted block contact.
#include "session/main_loop.h"
#include "snake/ball.h"
#include "snake/ball_fx_factory.h"
#include "snake/ball_manager.h"
#include "snake/fire_ball.h"
#include "snake/paddle.h"

namespace korvane {

void Ball::Hit(const Ref<Block>& block, uint64_t placement, Vector3 impactPoint, Color blockColor) {
  const bool touched = !block.Handle().IsNull();
  if (BallFxFactory* effects = BallFxFactory::Instance()) {
    BallFx* fx = effects->CreateBallFx();
    fx->transform().SetPosition(impactPoint);
    if (touched) fx->setFXColor(blockColor, true);
  }
  if (Paddle* snake = paddle.Get()) snake->Hit(this, block, placement);
  if (!MainLoop::IsInvincible() && touched)
    if (BallManager* manager = BallManager::Instance()) manager->currentFireColor = blockColor;
  // A fire ball vanishes at once but returns later, so that its trail can fade.
  BackToPool(type == BallType::FireBall ? FireBalls::kReturnAfterHitSeconds : 0.0f);
}

}  // namespace korvane
