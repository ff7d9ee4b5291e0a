#include "platform/runtime/headless_runner.h"

#include <cmath>

namespace korvane {

bool HeadlessRunner::Step() {
  if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames) return false;
  // The time limit is a whole number of frames, counted from the rate rather than from sums of
  // float frame times, which drift by hundreds of frames over a long run.
  if (options_.maxSeconds >= 0 &&
      static_cast<double>(frames_) >= std::floor(options_.maxSeconds * options_.frameRate + 1e-6))
    return false;
  const double now = elapsedSeconds();
  while (next_ < script_.size() && script_[next_].atSeconds <= now + 1e-9) {
    if (feed_) feed_(script_[next_].down, script_[next_].screenPixels);
    ++next_;
  }
  engine_.Frame(1.0f / static_cast<float>(options_.frameRate));
  ++frames_;
  if (afterFrame_ && !afterFrame_()) return false;
  return true;
}

long long HeadlessRunner::Run() {
  long long start = frames_;
  while (Step()) {
  }
  return frames_ - start;
}

}  // namespace korvane
