#pragma once
// Runs the engine without a window: a fixed frame time, as fast as the machine allows, with
// an optional script of pointer input. The command line and the scenario tests both use it.
#include <functional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace korvane {

struct PointerEvent {
  double atSeconds;      // game-independent time since the start of the run
  bool down;             // finger/button held from this moment on
  Vector2 screenPixels;  // y up from the bottom edge
};

struct HeadlessOptions {
  int frameRate = 60;          // frames a second: each frame is 1/frameRate s of game time
  long long maxFrames = -1;    // -1: no limit
  double maxSeconds = -1;      // unscaled seconds; -1: no limit
};

class HeadlessRunner {
 public:
  HeadlessRunner(Engine& engine, HeadlessOptions options) : engine_(engine), options_(options) {
    if (options_.frameRate < 1) options_.frameRate = 1;
  }

  // Events must be in time order; each takes effect at the first frame at or after its time.
  void SetPointerScript(std::vector<PointerEvent> events) {
    script_ = std::move(events);
    next_ = 0;
  }
  // Where scripted pointer states go (the input layer's feed).
  void SetPointerFeed(std::function<void(bool down, Vector2 screenPixels)> feed) { feed_ = std::move(feed); }
  // Called after every frame; returning false ends the run early.
  void SetAfterFrame(std::function<bool()> afterFrame) { afterFrame_ = std::move(afterFrame); }

  // One frame; false once a limit is reached.
  bool Step();
  // Frames until a limit; returns the number of frames run.
  long long Run();

  long long frames() const { return frames_; }
  double elapsedSeconds() const { return static_cast<double>(frames_) / options_.frameRate; }

 private:
  Engine& engine_;
  HeadlessOptions options_;
  std::vector<PointerEvent> script_;
  size_t next_ = 0;
  std::function<void(bool, Vector2)> feed_;
  std::function<bool()> afterFrame_;
  long long frames_ = 0;
};

}  // namespace korvane
