#include "platform/runtime/headless_runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/time.h"

namespace korvane {
namespace {

TEST(HeadlessRunner, StopsAtAWholeNumberOfFramesForTheTimeLimit) {
  Engine engine;
  HeadlessRunner runner(engine, {60, -1, 2.0});
  EXPECT_EQ(runner.Run(), 120);
  EXPECT_NEAR(Time::time(), 2.0f, 1e-4);
  HeadlessRunner more(engine, {60, 10, -1});
  EXPECT_EQ(more.Run(), 10);
}

TEST(HeadlessRunner, TimeLimitCountsFramesFromTheRate) {
  // Rates whose frame time is no exact float: summed frame times would drift off the limit.
  struct Case {
    int rate;
    double seconds;
    long long frames;
  };
  for (Case c : {Case{144, 300, 43200}, Case{7, 10, 70}, Case{60, 0.5, 30}, Case{1000, 0.001, 1}}) {
    Engine engine;
    HeadlessRunner runner(engine, {c.rate, -1, c.seconds});
    EXPECT_EQ(runner.Run(), c.frames) << c.rate;
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), c.seconds, 1e-3) << c.rate;
    EXPECT_DOUBLE_EQ(runner.elapsedSeconds(), static_cast<double>(c.frames) / c.rate);
  }
}

TEST(HeadlessRunner, FeedsScriptedPointerEventsAtTheirFrames) {
  Engine engine;
  HeadlessRunner runner(engine, {10, 10, -1});
  std::vector<std::pair<int, bool>> fed;  // frame index at feed time, state
  runner.SetPointerFeed([&](bool down, Vector2) { fed.push_back({Time::frameCount(), down}); });
  runner.SetPointerScript({{0.0, true, {270, 100}}, {0.25, false, {270, 100}}});
  runner.Run();
  // The first event goes in before frame 1, the second before frame 4 (t = 0.3 ≥ 0.25).
  EXPECT_EQ(fed, (std::vector<std::pair<int, bool>>{{0, true}, {3, false}}));
}

TEST(HeadlessRunner, AfterFrameCanEndTheRun) {
  Engine engine;
  HeadlessRunner runner(engine, {10, 100, -1});
  runner.SetAfterFrame([&] { return runner.frames() < 5; });
  EXPECT_EQ(runner.Run(), 5);
}

}  // namespace
}  // namespace korvane
