/*
 * Fills the slots of SessionLinks and SkinLinks with handlers that reach the snake, the level and
 * the shop. BuildMainScene calls ConnectSession before it creates its objects, which works because
 * the handlers look up the snake, the spawner, the shop or the skin at the time of the call. Where
 * one is absent, as the spawner is in a scene built without the level, the handler does nothing or
 * answers false.
 */
#include "scene/session_wiring.h"

#include <vector>

#include "level/block.h"
#include "level/item_skin_link.h"
#include "level/spawner.h"
#include "level/spawn_manager.h"
#include "session/main_loop.h"
#include "session/session_links.h"
#include "snake/ball.h"
#include "snake/ball_movement.h"
#include "snake/paddle.h"
#include "snake/skin_links.h"
#include "shop/shop_manager.h"
#include "shop/skin.h"

namespace korvane {
namespace {

// Kills the blocks under the game canvas and appends the position and original value of each to
// the caller's list, which is not cleared first.
void RemoveShownBlocks(std::vector<BlockRemains>& removed) {
  const MainLoop* loop = MainLoop::Instance();
  const GameObject* canvas = loop ? loop->GameCanevas.Get() : nullptr;
  if (!canvas) return;
  std::vector<Block*> blocks;
  canvas->GetComponentsInChildren<Block>(blocks);
  for (Block* block : blocks) {
    // A block already returned to its pool must not be recorded or killed a second time.
    if (block->PoolInstanceIsDestroyed()) continue;
    // Recorded before Kill, while the block is still in its place.
    removed.push_back({block->transform().position(), block->getOriginalValue()});
    block->Kill(false);
  }
}

// Null when the snake, its main ball or the ball's mover is missing; the caller then leaves the
// speed alone.
BallMovement* HeadMover() {
  const Paddle* snake = Paddle::Instance();
  Ball* head = snake ? snake->MainBall() : nullptr;
  return head ? head->movementController.Get() : nullptr;
}

void ReviveSnake(bool ifrecord) {
  Paddle* snake = Paddle::Instance();
  if (!snake) return;
  // The snake is moved first, so that it starts anew 2 units below the stored position: from y =
  // 30 it restarts at 28.
  snake->transform().SetPosition(snake->lastPositionForRevive - Vector3{0, 2, 0});
  snake->startNewSnake(ifrecord);
}

}  // namespace

void ConnectSession() {
  SessionLinks::startAutoFire = [](int32_t balls) {
    if (Paddle* snake = Paddle::Instance()) snake->startAutoFire(balls);
  };
  // Sets a static value, so it takes effect even while no snake exists.
  SessionLinks::holdBackFire = [](int32_t steps) { Paddle::pauseAutoFire = steps; };
  SessionLinks::moversPaused = [] { return BallMovement::paused; };
  SessionLinks::seedSteering = [](const PointerSample& pointer) { BallMovement::SeedSteering(pointer); };
  SessionLinks::bonusEverywhere = [] {
    if (SpawnManager* spawn = SpawnManager::Instance()) spawn->bonusDensity = 1;
  };
  SessionLinks::setLowCollisionOnInvincible = [](bool on) { Block::LowCollisionOnInvincible = on; };
  SessionLinks::removeShownBlocks = &RemoveShownBlocks;
  SessionLinks::blockBreakEffect = &Block::createKillVFX;
  SessionLinks::reviveSnake = &ReviveSnake;
  SessionLinks::stopAutoFire = [] {
    if (Paddle* snake = Paddle::Instance()) snake->stopAutoFire();
  };
  SessionLinks::invincibleLook = [](bool on) {
    Paddle* snake = Paddle::Instance();
    if (!snake) return;
    if (on) snake->doInvinsibleAnim();
    else snake->stopInvinsibleAnim();
  };
  SessionLinks::fastestSpeed = [](bool on) {
    if (BallMovement* mover = HeadMover()) mover->fastestSpeed(on);
  };
  SessionLinks::setMoversPaused = [](bool paused) { BallMovement::paused = paused; };
  // Holding moves the window's bottom to -10000, far below the field, so that objects do not reach
  // the recycling edge; releasing restores the initial offset, not the one in force before the
  // hold.
  SessionLinks::holdRecycling = [](bool hold) {
    if (Spawner* spawner = Spawner::Instance())
      spawner->windowBottomOffset = hold ? -10000.0f : spawner->windowBottomOffsetInitial;
  };
  SessionLinks::updateShopWallet = [] {
    if (ShopManager* shop = ShopManager::Instance()) shop->updateWalletMoneyDisplayed();
  };
  SessionLinks::newItemPurchasable = [] {
    const ShopManager* shop = ShopManager::Instance();
    return shop && shop->newItemPurchasable();
  };
  SessionLinks::newItemPurchasableNotNotifiedYet = [] {
    const ShopManager* shop = ShopManager::Instance();
    return shop && shop->newItemPurchasableNotNotifiedYet();
  };
  // The current skin is read at each call, so a change of skin applies to whatever is dressed
  // next.
  SkinLinks::applySkin = [](Ball& ball) {
    if (Skin* skin = MainLoop::currentSkin) skin->applySkin(ball);
  };
  SkinLinks::setUpPaddle = [](Paddle& snake) {
    if (const Skin* skin = MainLoop::currentSkin) skin->setUpPaddle(snake);
  };
  SkinLinks::applySkinToBallItem = [](BallItem& item) {
    if (const Skin* skin = MainLoop::currentSkin) skin->applySkinToBallItem(item);
  };
}

}  // namespace korvane
