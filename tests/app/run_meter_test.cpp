#include "app/run_meter.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(RunMeter, SceneLoadsAndTheirWarmUpAreCountedApartFromSteadyFrames) {
  RunMeter meter;
  meter.AddFrame(12, 5000, FrameKind::SceneLoad, 0);
  meter.AddFrame(2, 600, FrameKind::PoolWarmUp, 1.0 / 60);
  meter.AddFrame(1, 0, FrameKind::Steady, 2.0 / 60);
  meter.AddFrame(3, 4, FrameKind::Steady, 3.0 / 60);
  meter.AddFrame(9, 3000, FrameKind::SceneLoad, 4.0 / 60);
  meter.AddFrame(7, 500, FrameKind::PoolWarmUp, 5.0 / 60);
  RunFigures f;
  meter.Fill(f);
  EXPECT_EQ(f.frames, 6);
  EXPECT_DOUBLE_EQ(f.meanFrameMs, 34.0 / 6);
  EXPECT_DOUBLE_EQ(f.maxFrameMs, 12);
  EXPECT_DOUBLE_EQ(f.allocsPerSteadyFrame, 2);
  EXPECT_DOUBLE_EQ(f.allocsPerSceneLoad, 4550);  // two loads, each with its warm-up
  EXPECT_DOUBLE_EQ(f.maxSceneLoadMs, 12);
  EXPECT_DOUBLE_EQ(f.maxSceneReloadMs, 9);  // the second load and its warm-up, not the first
  EXPECT_EQ(f.sceneLoadFrames, 4);
}

TEST(RunMeter, NoFramesGiveZeroesNotDivisionsByZero) {
  RunFigures f;
  RunMeter().Fill(f);
  EXPECT_EQ(f.frames, 0);
  EXPECT_DOUBLE_EQ(f.meanFrameMs, 0);
  EXPECT_DOUBLE_EQ(f.allocsPerSteadyFrame, 0);
  EXPECT_DOUBLE_EQ(f.allocsPerSceneLoad, 0);
  EXPECT_TRUE(f.tenMinuteFrames.empty());
}

TEST(RunMeter, TenMinuteStretchesSplitAtTheirStartTimesTheLastOnePartial) {
  RunMeter meter;
  const double frame = 1.0f / 60;  // the float frame time a runner sums
  // 25 minutes at 60 frames a second: frame i starts at i × frame.
  const long long frames = 25 * 60 * 60;
  for (long long i = 0; i < frames; ++i) {
    const long long stretch = i / 36000;  // 36000 frames in ten minutes
    meter.AddFrame(stretch == 1 && i % 36000 == 5 ? 40 : 1.0 + static_cast<double>(stretch), 0, FrameKind::Steady,
                   static_cast<double>(i) * frame);
  }
  RunFigures f;
  meter.Fill(f);
  ASSERT_EQ(f.tenMinuteFrames.size(), 3u);
  EXPECT_DOUBLE_EQ(f.tenMinuteFrames[0].meanFrameMs, 1);
  EXPECT_DOUBLE_EQ(f.tenMinuteFrames[0].maxFrameMs, 1);
  EXPECT_NEAR(f.tenMinuteFrames[1].meanFrameMs, 2 + 38.0 / 36000, 1e-9);
  EXPECT_DOUBLE_EQ(f.tenMinuteFrames[1].maxFrameMs, 40);
  EXPECT_DOUBLE_EQ(f.tenMinuteFrames[2].meanFrameMs, 3);
}

TEST(RunMeter, AStretchWithoutFramesReadsAsZero) {
  // A window left behind a sleeping machine: one frame starts twenty-five minutes later.
  RunMeter meter;
  meter.AddFrame(2, 0, FrameKind::Steady, 0);
  meter.AddFrame(4, 0, FrameKind::Steady, 1500);
  RunFigures f;
  meter.Fill(f);
  ASSERT_EQ(f.tenMinuteFrames.size(), 3u);
  EXPECT_DOUBLE_EQ(f.tenMinuteFrames[1].maxFrameMs, 0);
  EXPECT_DOUBLE_EQ(f.tenMinuteFrames[2].maxFrameMs, 4);
}

}  // namespace
}  // namespace korvane
