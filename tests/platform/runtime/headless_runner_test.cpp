#include "platform/runtime/headless_runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/time.h"

namespace korvane {
namespace {

TEST(HeadlessRunner, StopsAtAWholeNumberOfFramesForTheTimeLimit) {
  Engine engine;
  HeadlessRunner runner(engine, {1.0f / 60, -1, 2.0});
  EXPECT_EQ(runner.Run(), 120);
  EXPECT_NEAR(Time::time(), 2.0f, 1e-4);
  HeadlessRunner more(engine, {1.0f / 60, 10, -1});
  EXPECT_EQ(more.Run(), 10);
}

TEST(HeadlessRunner, FeedsScriptedPointerEventsAtTheirFrames) {
  Engine engine;
  HeadlessRunner runner(engine, {0.1f, 10, -1});
  std::vector<std::pair<int, bool>> fed;  // frame index at feed time, state
  runner.SetPointerFeed([&](bool down, Vector2) { fed.push_back({Time::frameCount(), down}); });
  runner.SetPointerScript({{0.0, true, {270, 100}}, {0.25, false, {270, 100}}});
  runner.Run();
  // The first event goes in before frame 1, the second before frame 4 (t = 0.3 ≥ 0.25).
  EXPECT_EQ(fed, (std::vector<std::pair<int, bool>>{{0, true}, {3, false}}));
}

TEST(HeadlessRunner, AfterFrameCanEndTheRun) {
  Engine engine;
  HeadlessRunner runner(engine, {0.1f, 100, -1});
  runner.SetAfterFrame([&] { return runner.frames() < 5; });
  EXPECT_EQ(runner.Run(), 5);
}

}  // namespace
}  // namespace korvane
