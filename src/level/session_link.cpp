#include "level/session_link.h"

#include <optional>

#include "level/block_color_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "session/main_loop.h"
#include "snake/ball_fx.h"
#include "snake/block_break_fx_factory.h"
#include "snake/paddle.h"

namespace korvane::LevelSession {
namespace {

// Without a session controller the level sees the menu with the documented defaults.
constexpr int kDefaultDifficultyFactor = 20;
constexpr float kDefaultDropBallItemDensity = 0.3f;

}  // namespace

int BlockDifficultyFactor() {
  const MainLoop* session = MainLoop::Instance();
  return session ? session->blockDifficultyFactor : kDefaultDifficultyFactor;
}

float DropBallItemDensity() {
  const MainLoop* session = MainLoop::Instance();
  return session ? session->dropBallItemDensity : kDefaultDropBallItemDensity;
}

int CappedBallCount() {
  const Paddle* snake = Paddle::Instance();
  return snake ? snake->CappedBallCount() : 0;
}

LineContext LineContextNow() { return {CappedBallCount(), BlockDifficultyFactor(), MainLoop::CurrentState()}; }

void PlayBlockBreakEffect(Vector3 position, int originalValue) {
  const MainLoop* session = MainLoop::Instance();
  const GameObject* effect = session ? session->BlockBreakVFX.Get() : nullptr;
  if (!effect) return;
  // Without a colour manager the template's own colours stay.
  const BlockColorManager* colors = BlockColorManager::Instance();
  const std::optional<Color> color =
      colors ? std::optional<Color>(colors->GetBlockColor(originalValue)) : std::nullopt;
  // The scene's template has its pool. Another one (put in its place at run time) plays a copy
  // of its own, destroyed once its particles have died.
  BlockBreakFxFactory* pool = BlockBreakFxFactory::Instance();
  if (pool && pool->model && pool->model->gameObject() == effect) {
    pool->CreateBlockBreakFx(position, color);
    return;
  }
  GameObject* copy = Instantiate(*effect);
  copy->transform().SetPosition(position);
  if (BallFx* fx = copy->GetComponent<BallFx>()) {
    if (color) fx->setBlockFXColor(*color);
  } else {
    // Nothing else would ever take a copy without one away.
    copy->AddComponent<BallFx>()->particleSystemComponent = copy->GetComponent<ParticleSystem>();
  }
  copy->SetActive(true);  // coloured first: the burst leaves on its first update
}

}  // namespace korvane::LevelSession
