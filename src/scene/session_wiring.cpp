#include "scene/session_wiring.h"

#include "level/block.h"
#include "level/spawn_manager.h"
#include "session/session_links.h"
#include "snake/ball_movement.h"
#include "snake/paddle.h"

namespace korvane {

void ConnectSession() {
  SessionLinks::startAutoFire = [](int32_t balls) {
    if (Paddle* snake = Paddle::Instance()) snake->startAutoFire(balls);
  };
  SessionLinks::holdBackFire = [](int32_t steps) { Paddle::pauseAutoFire = steps; };
  SessionLinks::moversPaused = [] { return BallMovement::paused; };
  SessionLinks::seedSteering = [](Vector2 world) { BallMovement::mousePreviousPos = world; };
  SessionLinks::bonusEverywhere = [] {
    if (SpawnManager* spawn = SpawnManager::Instance()) spawn->bonusDensity = 1;
  };
  SessionLinks::setLowCollisionOnInvincible = [](bool on) { Block::LowCollisionOnInvincible = on; };
}

}  // namespace korvane
