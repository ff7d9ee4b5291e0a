/*
 * Sorts each frame's time and allocations into steady or load totals as it arrives, and turns them
 * into means only when Fill is asked. Every frame also lands in the ten-minute stretch in which it
 * started. Fill changes nothing in the meter, so it can be called mid-run and again later.
 */
#include "app/run_meter.h"

#include <algorithm>
#include <cmath>

namespace korvane {

void RunMeter::AddFrame(double ms, long long allocations, FrameKind kind, double startSeconds) {
  ++frames_;
  totalMs_ += ms;
  maxMs_ = std::max(maxMs_, ms);
  if (kind == FrameKind::SceneLoad) ++sceneLoads_;
  if (kind != FrameKind::Steady) {
    ++loadFrames_;
    loadAllocations_ += allocations;
    maxLoadMs_ = std::max(maxLoadMs_, ms);
    // Warm-up frames belong to the load before them, so those of the first load, with sceneLoads_
    // still 1, stay out.
    if (sceneLoads_ > 1) maxReloadMs_ = std::max(maxReloadMs_, ms);
  } else {
    ++steadyFrames_;
    steadyAllocations_ += allocations;
  }
  // A frame that starts a hair before a boundary because of float sums belongs after it.
  const double at = std::max(0.0, startSeconds) / kStretchSeconds + 1e-9;
  const auto index = static_cast<size_t>(std::floor(at));
  // A start at 1250 s gives index 2; stretches skipped on the way are zeroed, and Fill reports
  // them as 0 ms.
  if (stretches_.size() <= index) stretches_.resize(index + 1);
  Stretch& s = stretches_[index];
  ++s.frames;
  s.totalMs += ms;
  s.maxMs = std::max(s.maxMs, ms);
}

void RunMeter::Fill(RunFigures& f) const {
  auto per = [](double total, long long count) { return count > 0 ? total / static_cast<double>(count) : 0.0; };
  f.frames = frames_;
  f.maxFrameMs = maxMs_;
  f.meanFrameMs = per(totalMs_, frames_);
  f.allocsPerSteadyFrame = per(static_cast<double>(steadyAllocations_), steadyFrames_);
  f.sceneLoadFrames = loadFrames_;
  f.allocsPerSceneLoad = per(static_cast<double>(loadAllocations_), sceneLoads_);
  f.maxSceneLoadMs = maxLoadMs_;
  f.maxSceneReloadMs = maxReloadMs_;
  f.tenMinuteFrames.clear();
  for (const Stretch& s : stretches_) f.tenMinuteFrames.push_back({per(s.totalMs, s.frames), s.maxMs});
}

}  // namespace korvane
