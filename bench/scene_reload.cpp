// A reload of the scene "main" as a player meets it: the menu's demo runs for a few seconds,
// drawn each frame by the software renderer (with its caches trimmed at each reload, as a window
// trims them), then `ContinueGame` reloads the scene, as a continue, a page close or the demo
// snake's death do. Measures the slowest frame of each reload and of the frames after it while
// the scene's pools warm up (the game's frame and its drawing), and the heap allocations of the
// load and its warm-up, at 540 × 960 and at 1080 × 1920, and headless without a renderer. The
// first load (the start) is not counted: it draws the art and fills what later loads reuse.
// Goal: every frame of a reload at most 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_data_dir.h"
#include "persistence/save_slots.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "scene/main_scene.h"
#include "session/main_loop.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60;
constexpr int kMenuFrames = 180;   // between two reloads
constexpr int kAfterLoadFrames = 90;  // the load's frame and the pools' warm-up after it

// width 0: headless, nothing drawn.
void BM_SceneReload(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = width * 16 / 9;
  bench::BenchDataDir dir("scene_reload");
  AppInfo::SetScreenSize(width > 0 ? width : 1080, width > 0 ? height : 1920);
  Random::Seed(7);
  Engine::ResetStatics();
  Engine engine;
  AttachEngineLayers(engine);
  std::unique_ptr<Renderer> renderer;
  if (width > 0) {
    std::string error;
    renderer = Renderer::CreateOffscreen(width, height, error);
    if (!renderer) {
      state.SkipWithError(error.c_str());
      return;
    }
    Renderer* r = renderer.get();
    engine.AddPhaseHandler(FramePhase::Render, [r] { r->RenderFrame(); });
    engine.AddTrimHandler([r] { r->Trim(); });
  }
  RegisterMainScene(engine);
  engine.LoadScene("main");
  auto frame = [&] {
    const auto start = Clock::now();
    engine.Frame(kFrame);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    WaitForSaves();  // the profile's file work, outside the frame as in a 60 Hz frame's idle time
    return ms;
  };
  for (int i = 0; i < kMenuFrames; ++i) frame();  // the start, not counted
  std::vector<double> worst;
  long long allocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kMenuFrames; ++i) frame();
    state.ResumeTiming();
    MainLoop::Instance()->ContinueGame();
    const long long before = HeapCounter::Allocations();
    double slowest = 0;
    for (int i = 0; i < kAfterLoadFrames; ++i) slowest = std::max(slowest, frame());
    allocations += HeapCounter::Allocations() - before;
    worst.push_back(slowest);
  }
  std::sort(worst.begin(), worst.end());
  state.counters["median_slowest_frame_ms"] = worst[worst.size() / 2];
  state.counters["max_slowest_frame_ms"] = worst.back();
  state.counters["allocs_per_load"] = static_cast<double>(allocations) / static_cast<double>(worst.size());
  engine.Quit();
}
BENCHMARK(BM_SceneReload)->Arg(0)->Arg(540)->Arg(1080)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
