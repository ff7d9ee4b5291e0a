// The game's heaviest load: the scene "main" with a 100-ball snake held firing into the field
// for 60 s of game time, headless. Volleys of 25 balls leave every 0.2 s, each ball a physics body
// in flight for seconds. Measures the game's work per 60 Hz frame (fixed steps, components,
// invocations, tweens: the engine's whole frame, with no renderer attached), heap allocations per
// frame in steady play (frames without a scene load, once the pools have grown) and the pools'
// sizes over the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot.h"
#include "foundation/pool_base.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "scene/main_scene.h"
#include "session/main_loop.h"
#include "snake/fire_ball.h"
#include "snake/paddle.h"
#include "level/block.h"

namespace korvane {
namespace {

constexpr int kSnakeBalls = 100;
constexpr int kFramesPerSecond = 60;
constexpr int kSeconds = 60;
// Pools grow while the first volleys fill the sky; allocations are counted after this.
constexpr int kWarmUpSeconds = 15;

struct PoolSizes {
  int second;
  std::vector<std::pair<std::string, std::string>> sizes;
};

// Each pool as "name size/in use": the size must stop growing, and what is in use shows how
// close the heaviest load comes to it.
std::vector<std::pair<std::string, std::string>> Pools() {
  std::vector<PoolBase*> pools;
  for (GameObject* root : Engine::Current().RootObjects()) root->GetComponentsInChildren(pools, true);
  std::vector<std::pair<std::string, std::string>> out;
  for (const PoolBase* p : pools)
    out.emplace_back(std::string(p->TypeName()),
                     std::to_string(p->CopiesMade()) + "/" + std::to_string(p->CopiesMade() - p->CopiesResting()));
  return out;
}

void BM_FireVolley(benchmark::State& state) {
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "korvane_bench_fire_volley";
  std::filesystem::create_directories(dataDir);
  AppInfo::SetPersistentDataPath(dataDir);
  AppInfo::SetScreenSize(1080, 1920);
  for (auto _ : state) {
    state.PauseTiming();
    Random::Seed(3);
    Engine::ResetStatics();
    Engine engine;
    AttachEngineLayers(engine);
    RegisterMainScene(engine);
    engine.LoadScene("main");
    engine.Frame(1.0f / kFramesPerSecond);  // builds the scene
    Paddle& snake = *Paddle::Instance();
    snake.startBallCount = kSnakeBalls;
    MainLoop::Instance()->StartGame();
    // The autoplayer holds the finger down and steers for the cheapest way through the lines,
    // so that the head is seldom pressed against a block (each hit holds fire back).
    Bot bot;

    std::vector<PoolSizes> plateau;
    double workSeconds = 0;
    long long steadyFrames = 0, steadyAllocs = 0, loadFrames = 0;
    const long long firedBefore = FireBalls::launched, brokenBefore = Block::blocksBroken;
    state.ResumeTiming();
    for (int frame = 1; frame <= kSeconds * kFramesPerSecond; ++frame) {
      const int loadsBefore = engine.sceneLoadCount();
      const long long allocsBefore = HeapCounter::Allocations();
      const auto start = std::chrono::steady_clock::now();
      engine.Frame(1.0f / kFramesPerSecond);
      workSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const long long allocs = HeapCounter::Allocations() - allocsBefore;
      // Outside the measured frame: the snake is kept at full length, as pickups would keep it.
      state.PauseTiming();
      if (engine.sceneLoadCount() != loadsBefore) ++loadFrames;
      else if (frame > kWarmUpSeconds * kFramesPerSecond) {
        ++steadyFrames;
        steadyAllocs += allocs;
      }
      bot.AfterFrame();
      if (Paddle* p = Paddle::Instance(); p && p->BallCount() > 0 && p->BallCount() < kSnakeBalls)
        p->Give(kSnakeBalls - p->BallCount());
      if (frame % (15 * kFramesPerSecond) == 0) plateau.push_back({frame / kFramesPerSecond, Pools()});
      state.ResumeTiming();
    }
    state.PauseTiming();
    const double frames = kSeconds * kFramesPerSecond;
    state.counters["ms_per_frame"] = workSeconds * 1000 / frames;
    state.counters["allocs_per_frame"] = steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : -1;
    state.counters["scene_loads"] = static_cast<double>(loadFrames);
    state.counters["fire_balls_fired"] = static_cast<double>(FireBalls::launched - firedBefore);
    state.counters["blocks_broken"] = static_cast<double>(Block::blocksBroken - brokenBefore);
    for (const PoolSizes& at : plateau) {
      std::string line = "pools at " + std::to_string(at.second) + " s:";
      for (const auto& [name, size] : at.sizes) line += " " + name + " " + size;
      std::printf("%s\n", line.c_str());
    }
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_FireVolley)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
