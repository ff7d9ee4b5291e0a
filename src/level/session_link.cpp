#include "level/session_link.h"

#include "platform/tween/sequence.h"
#include "platform/tween/tweens.h"
#include "session/main_loop.h"
#include "snake/ball.h"
#include "snake/ball_movement.h"
#include "snake/paddle.h"

namespace korvane::LevelSession {
namespace {

// Without a session controller the level sees the menu with the documented defaults.
constexpr int kDefaultDifficultyFactor = 20;
constexpr float kDefaultDropBallItemDensity = 0.3f;
constexpr float kBonusStarSeconds = 8;

BallMovement* HeadMover() {
  const Paddle* snake = Paddle::Instance();
  Ball* head = snake ? snake->MainBall() : nullptr;
  return head ? head->movementController.Get() : nullptr;
}

}  // namespace

int GameState() {
  const MainLoop* session = MainLoop::Instance();
  return session ? session->GetGameState() : 0;
}

bool Invincible() {
  const MainLoop* session = MainLoop::Instance();
  return session && session->invincible;
}

int BlockDifficultyFactor() {
  const MainLoop* session = MainLoop::Instance();
  return session ? session->blockDifficultyFactor : kDefaultDifficultyFactor;
}

float DropBallItemDensity() {
  const MainLoop* session = MainLoop::Instance();
  return session ? session->dropBallItemDensity : kDefaultDropBallItemDensity;
}

bool LowDefInvincibleAnims() {
  const MainLoop* session = MainLoop::Instance();
  return session && session->gameConfig.LowDefInvincibleAnims;
}

int CappedBallCount() {
  const Paddle* snake = Paddle::Instance();
  return snake ? snake->CappedBallCount() : 0;
}

LineContext LineContextNow() { return {CappedBallCount(), BlockDifficultyFactor(), GameState()}; }

void PlayBlockBreakEffect(Vector3 /*position*/, int /*originalValue*/) {
  // The burst is a particle effect of the renderer, which the headless build does not draw;
  // it lands with the menu and ambience effects.
}

// The smallest form of the star until the menu and ambience effects land: eight seconds of
// invincibility with the faster climb. A second star during the bonus changes nothing.
void StartBonusStar() {
  MainLoop* session = MainLoop::Instance();
  if (!session || session->invincible) return;
  session->invincible = true;
  session->gameConfig.setLowDefBonusConditionsIfNedeed(true);
  if (BallMovement* mover = HeadMover()) mover->fastestSpeed(true);
  Ref<MainLoop> owner = session;
  Tweens::Sequence()
      .AppendInterval(kBonusStarSeconds)
      .AppendCallback([owner] {
        MainLoop* s = owner.Get();
        if (!s) return;
        s->invincible = false;
        s->gameConfig.setLowDefBonusConditionsIfNedeed(false);
        if (BallMovement* mover = HeadMover()) mover->fastestSpeed(false);
      })
      .SetId("BonusStar");
}

}  // namespace korvane::LevelSession
