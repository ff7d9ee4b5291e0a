/*
 * Reduces the game's state to one 64-bit number, so that two runs can be compared by it. Fold
 * feeds the state, head, balls, blocks, score and money into hash_, where Bytes mixes in one byte
 * at a time. The result depends on the order as well as the values, so reordering Fold makes new
 * hashes disagree with those in recorded replays.
 */
#include "app/state_hash.h"

#include <cstdio>

#include "foundation/placed_items.h"
#include "level/block.h"
#include "level/level_factories.h"
#include "persistence/player_data_manager.h"
#include "session/main_loop.h"
#include "session/score_manager.h"
#include "snake/ball_factory.h"
#include "snake/paddle.h"

namespace korvane {

void StateHash::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash_ ^= p[i];
    hash_ *= 1099511628211ull;  // the FNV-1a 64 prime
  }
}

void StateHash::Fold() {
  Value(static_cast<int32_t>(MainLoop::CurrentState()));
  const Paddle* snake = Paddle::Instance();
  const Ball* head = snake ? snake->MainBall() : nullptr;
  const bool hasHead = head && !head->PoolInstanceIsDestroyed();
  // Hashed even without a head, so that a missing head still leaves its mark before the lists
  // begin.
  Value(hasHead);
  if (hasHead) Value(head->transform().position());
  // Each list ends with its length, so that balls cannot be read as blocks.
  int32_t count = 0;
  if (const BallFactory* balls = BallFactory::Instance()) {
    for (const Transform* root : {balls->headRoot.Get(), balls->ballsRoot.Get()})
      ForEachPlaced<Ball>(root, [&](const Ball& ball) {
        Value(ball.transform().position());
        ++count;
      });
  }
  Value(count);
  count = 0;
  if (const BlockFactory* blocks = BlockFactory::Instance())
    ForEachPlaced<Block>(blocks->container.Get(), [&](const Block& block) {
      Value(block.Value());
      Value(block.transform().position());
      ++count;
    });
  Value(count);
  const ScoreManager* score = ScoreManager::Instance();
  Value(score ? score->Score() : 0);
  Value(PlayerDataManager::playerData ? PlayerDataManager::playerData->money : 0);
}

std::string StateHashText(uint64_t hash) {
  // Sixteen hex digits and the closing NUL; zeros pad the front, so 255 becomes 00000000000000ff.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace korvane
