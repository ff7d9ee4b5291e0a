// A run on a 144 Hz display: frames shorter than the physics step, so that some frames run no
// step at all. Every touch must still start the volleys and every lift stop them.
#include <gtest/gtest.h>

#include "scene/scene_fixture.h"

namespace korvane {
namespace {

class HighFrameRateScenarioTest : public SceneFixture {
 protected:
  HighFrameRateScenarioTest() { parts.level = false; }  // no block takes the head under the test
};

TEST_F(HighFrameRateScenarioTest, EveryTouchStartsTheVolleysAndEveryLiftStopsThem) {
  const float frame = 1.0f / 144;
  Build();
  loop().StartGame();
  Frame(10, frame);
  ASSERT_EQ(loop().GetGameState(), GameState::Playing);
  int starts = 0, stops = 0;
  bool firing = paddle().autoFire;
  auto Run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      Frame(1, frame);
      if (paddle().autoFire != firing) (firing ? stops : starts) += 1;
      firing = paddle().autoFire;
    }
  };
  // Touches held 1 to 4 frames (a touch of one frame can begin and end between two steps), with
  // 2 to 4 frames between them, the finger wandering across the screen.
  const int presses = 20;
  for (int i = 0; i < presses; ++i) {
    const float x = 300 + 25.0f * static_cast<float>(i % 10);
    Input::SetPointer(true, x, 900);
    Run(1);
    Input::SetPointer(true, x + 40, 900);
    Run(i % 4);
    Input::SetPointer(false, x + 40, 900);
    Run(2 + i % 3);
  }
  Run(4);
  EXPECT_EQ(starts, presses);
  EXPECT_EQ(stops, presses);
  EXPECT_FALSE(paddle().autoFire);
  EXPECT_EQ(loop().GetGameState(), GameState::Playing);
}

}  // namespace
}  // namespace korvane
