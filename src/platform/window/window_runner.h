#pragma once
// Runs the engine in a window: each frame handles the window's events, runs the engine with
// the frame's measured time and draws in the frame's render phase, paced by the engine's
// wishes: with Time::vSyncCount() ≥ 1 the display's refresh paces it (every n-th refresh),
// otherwise Time::targetFrameRate() does (−1 or 0: as fast as the machine allows). The runner's
// own cap, when given, holds over both.
#include <chrono>
#include <memory>
#include <optional>

#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace korvane {

struct WindowRunOptions {
  long long maxFrames = -1;  // -1: until the game quits
  double maxSeconds = -1;    // wall-clock seconds; -1: until the game quits
  int maxFrameRate = 0;      // frames a second at most (--frame-rate); 0: as the game paces it
};

class WindowRunner {
 public:
  WindowRunner(Engine& engine, Window& window, Renderer& renderer, WindowRunOptions options);
  ~WindowRunner();
  WindowRunner(const WindowRunner&) = delete;
  WindowRunner& operator=(const WindowRunner&) = delete;

  // One frame; false once the game quit or a limit is reached. A replay gives the frame's time
  // as recorded instead of the one measured, and paces its frames itself.
  bool Step(std::optional<float> frameSeconds = std::nullopt);
  long long frames() const { return frames_; }

 private:
  using Clock = std::chrono::steady_clock;
  void Pace();
  void KeepArtSharp();

  Engine& engine_;
  Window& window_;
  Renderer& renderer_;
  WindowRunOptions options_;
  std::shared_ptr<Renderer*> drawTarget_;  // the render handler draws while this lives
  Clock::time_point start_, lastFrame_, nextDue_;
  int vsync_ = -1;
  bool presentWaits_ = false;  // the renderer waits for the display at each present
  long long frames_ = 0;
  int artWidth_ = 0;               // screen width the sprites were last drawn for
  Clock::time_point resizedAt_{};  // last change of the drawable size
  int lastWidth_ = 0;
};

}  // namespace korvane
