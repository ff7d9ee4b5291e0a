#include "platform/runtime/headless_runner.h"

#include <cmath>

namespace korvane {

bool HeadlessRunner::Step() {
  if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames) return false;
  // The time limit is a whole number of frames, so float sums cannot drop the last one.
  if (options_.maxSeconds >= 0 &&
      static_cast<double>(frames_) >= std::floor(options_.maxSeconds / options_.frameSeconds + 1e-3))
    return false;
  while (next_ < script_.size() && script_[next_].atSeconds <= elapsed_ + 1e-9) {
    if (feed_) feed_(script_[next_].down, script_[next_].screenPixels);
    ++next_;
  }
  engine_.Frame(options_.frameSeconds);
  ++frames_;
  elapsed_ += options_.frameSeconds;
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
