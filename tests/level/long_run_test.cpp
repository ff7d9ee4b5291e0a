// An hour of seeded play by the autoplayer, as `korvane --headless --bot --seed 7` plays it:
// every pool keeps what is in use within the copies it makes by itself, minute after minute.
// Balls that never went back would show here long before they show in the frame time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/bot.h"
#include "foundation/pool_base.h"
#include "platform/core/app_info.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "scene/scene_fixture.h"

namespace korvane {
namespace {

class LongRunTest : public SceneFixture {};

TEST_F(LongRunTest, AnHourOfBotPlayKeepsEveryPoolWithinItsSize) {
  constexpr int kFramesPerMinute = 60 * 60;
  constexpr int kMinutes = 60;
  AppInfo::SetScreenSize(540, 960);  // the runner's own size
  Random::Seed(7);
  Build();
  Bot bot;
  bot.AfterFrame();
  std::vector<PoolBase*> pools;
  for (int minute = 1; minute <= kMinutes; ++minute) {
    for (int frame = 0; frame < kFramesPerMinute; ++frame) {
      Frame();
      bot.AfterFrame();
    }
    pools.clear();
    for (GameObject* root : Engine::Current().RootObjects()) root->GetComponentsInChildren(pools, true);
    ASSERT_FALSE(pools.empty()) << "minute " << minute;
    for (const PoolBase* pool : pools) {
      const int inUse = pool->CopiesMade() - pool->CopiesResting();
      ASSERT_LE(inUse, pool->CopiesPlanned())
          << std::string(pool->TypeName()) << " at minute " << minute << ": " << pool->CopiesMade() << " copies made";
    }
  }
}

}  // namespace
}  // namespace korvane
