// Forty minutes of seeded play by the autoplayer, as `korvane --headless --bot --seed 7` plays
// it: every pool keeps what is in use within the copies it makes by itself, sampled every ten
// seconds. Balls that never went back would show here long before they show in the frame time.
// Forty minutes take about 80 s of a release build; the whole hour, with its frame times, is
// bench/long_run.cpp.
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

TEST_F(LongRunTest, FortyMinutesOfBotPlayKeepEveryPoolWithinItsSize) {
  constexpr int kFramesPerSample = 10 * 60;
  constexpr int kSamples = 40 * 6;
  AppInfo::SetScreenSize(540, 960);  // the runner's own size
  Random::Seed(7);
  Build();
  Bot bot;
  bot.AfterFrame();
  std::vector<PoolBase*> pools;
  for (int sample = 1; sample <= kSamples; ++sample) {
    for (int frame = 0; frame < kFramesPerSample; ++frame) {
      Frame();
      bot.AfterFrame();
    }
    pools.clear();
    for (GameObject* root : Engine::Current().RootObjects()) root->GetComponentsInChildren(pools, true);
    const int second = sample * kFramesPerSample / 60;
    ASSERT_FALSE(pools.empty()) << "at " << second << " s";
    for (const PoolBase* pool : pools) {
      const int inUse = pool->CopiesMade() - pool->CopiesResting();
      ASSERT_LE(inUse, pool->CopiesPlanned())
          << std::string(pool->TypeName()) << " at " << second << " s: " << pool->CopiesMade() << " copies made";
    }
  }
}

}  // namespace
}  // namespace korvane
