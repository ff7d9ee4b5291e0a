#include "platform/window/window_runner.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/core/app_info.h"
#include "platform/core/time.h"
#include "platform/render/sprite_library.h"

namespace korvane {

WindowRunner::WindowRunner(Engine& engine, Window& window, Renderer& renderer, WindowRunOptions options)
    : engine_(engine), window_(window), renderer_(renderer), options_(options),
      drawTarget_(std::make_shared<Renderer*>(&renderer)) {
  // The engine outlives the runner and cannot forget a handler: it holds a weak view.
  std::weak_ptr<Renderer*> target = drawTarget_;
  engine_.AddPhaseHandler(FramePhase::Render, [target] {
    if (auto r = target.lock()) (*r)->RenderFrame();
  });
  engine_.AddTrimHandler([target] {
    if (auto r = target.lock()) (*r)->Trim();
  });
  start_ = lastFrame_ = nextDue_ = Clock::now();
  artWidth_ = AppInfo::ScreenWidth();
}

WindowRunner::~WindowRunner() = default;

bool WindowRunner::Step(std::optional<float> frameSeconds) {
  if (engine_.quitting()) return false;
  if (options_.maxFrames >= 0 && frames_ >= options_.maxFrames) return false;
  if (options_.maxSeconds >= 0 && std::chrono::duration<double>(Clock::now() - start_).count() >= options_.maxSeconds)
    return false;
  window_.PollEvents(engine_);
  if (engine_.quitting()) return false;
  KeepArtSharp();
  // A frame whose time the caller gives (a replay) is paced by the caller, at its --speed: paced
  // here too, every replay would be held to the display's refresh, --speed 4 to real time.
  if (!frameSeconds) Pace();
  Clock::time_point now = Clock::now();
  // A hitch (a dragged window, a suspended machine) counts as the longest frame a run may take,
  // which a replay of this run is held to.
  float dt = std::min(std::chrono::duration<float>(now - lastFrame_).count(), kMaxFrameSeconds);
  lastFrame_ = now;
  engine_.Frame(frameSeconds.value_or(dt));
  ++frames_;
  return !engine_.quitting();
}

void WindowRunner::Pace() {
  int want = std::max(0, Time::vSyncCount());
  if (want != vsync_) {
    presentWaits_ = renderer_.SetVSync(want > 0) && want > 0;
    vsync_ = want;
  }
  double fps = 0;
  // A renderer that cannot wait for the display is paced at its refresh (60 Hz if unknown).
  if (want >= 2 || (want == 1 && !presentWaits_)) {
    // Every n-th refresh: present waits for each, so wait out the ones in between.
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window_.sdlWindow());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      fps = mode.refresh_rate / static_cast<double>(want);
    else if (!presentWaits_)
      fps = 60.0 / want;
  } else if (want == 0 && Time::targetFrameRate() > 0) {
    fps = Time::targetFrameRate();
  }
  if (options_.maxFrameRate > 0 && (fps <= 0 || fps > options_.maxFrameRate)) fps = options_.maxFrameRate;
  if (fps <= 0) return;
  auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
  Clock::time_point now = Clock::now();
  // A frame that ran late starts the schedule again instead of rushing to catch up.
  if (nextDue_ < now - period) nextDue_ = now;
  std::this_thread::sleep_until(nextDue_);
  nextDue_ += period;
}

// Sprites are drawn for the screen's density: redraw them once a resize (full screen, a
// window dragged bigger) has settled and the width changed by more than a fifth.
void WindowRunner::KeepArtSharp() {
  int w = AppInfo::ScreenWidth();
  Clock::time_point now = Clock::now();
  if (w != lastWidth_) {
    lastWidth_ = w;
    resizedAt_ = now;
    return;
  }
  if (now - resizedAt_ < std::chrono::milliseconds(300) || artWidth_ <= 0) return;
  if (std::abs(w - artWidth_) * 5 > artWidth_) {
    SpriteLibrary::Generate(w, AppInfo::ScreenHeight());
    artWidth_ = w;
  }
}

}  // namespace korvane
