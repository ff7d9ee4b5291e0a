// What the generator places appears above the field a screen shows and is recycled below it, on
// the tallest phone and on screens taller still, whose bars hide what lies beyond the band.
#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_map>

#include "app/bot.h"
#include "foundation/placed_items.h"
#include "level/ball_item.h"
#include "level/bar.h"
#include "level/block.h"
#include "level/level_factories.h"
#include "level/spawner.h"
#include "platform/camera/camera.h"
#include "platform/core/random.h"
#include "scene/scene_fixture.h"
#include "snake/camera_adapt_size_to_keep_same_width.h"

namespace korvane {
namespace {

class FieldEdgesTest : public SceneFixture {};

TEST_F(FieldEdgesTest, NothingIsSeenAppearingOrVanishingAtTheEdgesOfAnyScreen) {
  struct Screen {
    int w, h;
  };
  for (Screen screen : {Screen{540, 960}, Screen{1440, 3200}, Screen{1080, 2640}, Screen{720, 2400}}) {
    SCOPED_TRACE(testing::Message() << screen.w << " x " << screen.h);
    AppInfo::SetScreenSize(screen.w, screen.h);
    Random::Seed(3);
    Build();
    Bot bot;
    std::unordered_map<const SpawnItem*, float> seen, now;
    int appeared = 0, recycled = 0;
    for (int frame = 0; frame < 30 * 60; ++frame) {
      const GameState state = loop().GetGameState();
      if (state == GameState::Menu) loop().StartGame();
      if (state == GameState::GameOver) loop().ContinueGame();
      else bot.AfterFrame();
      const int loads = engine.sceneLoadCount();
      Frame();
      // A load builds the scene anew, and its first lines with it, in its first frame.
      if (engine.sceneLoadCount() != loads) seen.clear();
      const Camera& camera = *Camera::main();  // the scene's, which a load makes again
      const auto& adapt = *camera.gameObject()->GetComponent<CameraAdaptSizeToKeepSameWidth>();
      const float half = std::min(camera.orthographicSize(), adapt.maxShownHalfHeight);
      const float top = camera.transform().position().y + half, bottom = camera.transform().position().y - half;
      const float recycleBelow = Spawner::Instance()->Bottom();
      now.clear();
      // A broken block may drop a ball pickup where it stood: pickups are only checked on leaving.
      auto check = [&](const SpawnItem& item, bool placedByTheGenerator) {
        const float y = item.transform().position().y, lowest = y - item.Extent();
        now[&item] = y;
        const auto before = seen.find(&item);
        if (placedByTheGenerator && (before == seen.end() || y > before->second + 4)) {  // placed in this frame
          ++appeared;
          EXPECT_GE(lowest, top) << "placed in view at frame " << frame;
        }
        if (item.Top() < recycleBelow) {  // goes back to its pool at the next step
          ++recycled;
          EXPECT_LT(item.Top(), bottom) << "recycled in view at frame " << frame;
        }
      };
      ForEachPlaced<Block>(BlockFactory::Instance()->container.Get(), [&](const Block& b) { check(b, true); });
      ForEachPlaced<Bar>(BarFactory::Instance()->container.Get(), [&](const Bar& b) { check(b, true); });
      ForEachPlaced<BallItem>(BallItemFactory::Instance()->container.Get(), [&](const BallItem& b) { check(b, false); });
      std::swap(seen, now);
      if (HasFailure()) return;
    }
    EXPECT_GT(appeared, 20) << "recycled " << recycled;
    EXPECT_GT(recycled, 5) << "appeared " << appeared;
  }
}

}  // namespace
}  // namespace korvane
