#pragma once
// Frame figures of a run, gathered frame by frame in constant memory (apart from one entry per
// ten minutes of game time), so that a run of any length can be measured.
#include <vector>

#include "app/frame_kind.h"
#include "app/run_report.h"

namespace korvane {

class RunMeter {
 public:
  // One frame: its wall-clock cost, the heap allocations made in it, its kind and the
  // game-independent time at which it started.
  void AddFrame(double ms, long long allocations, FrameKind kind, double startSeconds);

  // The frame figures: frame times, allocations per steady frame and per scene load, the slowest
  // scene load and the ten-minute stretches.
  void Fill(RunFigures& figures) const;

  static constexpr double kStretchSeconds = 600;

 private:
  struct Stretch {
    long long frames = 0;
    double totalMs = 0;
    double maxMs = 0;
  };

  long long frames_ = 0;
  double totalMs_ = 0;
  double maxMs_ = 0;
  long long steadyFrames_ = 0;
  long long steadyAllocations_ = 0;
  long long sceneLoads_ = 0;
  long long loadFrames_ = 0;
  long long loadAllocations_ = 0;
  double maxLoadMs_ = 0;
  double maxReloadMs_ = 0;  // loads after the first: the start pays for what later loads reuse
  std::vector<Stretch> stretches_;
};

}  // namespace korvane
