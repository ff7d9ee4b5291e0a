// An hour of game time played by the autoplayer, as `korvane --headless --bot --seed 7` plays
// it: the scene "main" headless, at 60 frames a second. Measures the engine's whole frame (no
// renderer) and reports its mean and longest for every ten minutes, with the largest number of
// copies in use of each pool. The frame must stay flat: the last ten minutes' mean within 1.5
// times the first ten's (a pool that keeps objects it should have had back shows here as a
// frame that grows with the run). Seconds of game time: the first argument, default 3600.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/bot.h"
#include "bench_data_dir.h"
#include "foundation/pool_base.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "scene/main_scene.h"

namespace korvane {
namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kSpanSeconds = 600;
constexpr double kMostGrowth = 1.5;
int gSeconds = 3600;

struct Span {
  double totalMs = 0, maxMs = 0;
  long long frames = 0;
};

void BM_LongRun(benchmark::State& state) {
  bench::BenchDataDir dir("long_run");
  AppInfo::SetScreenSize(540, 960);  // the runner's own size
  for (auto _ : state) {
    Random::Seed(7);
    Engine::ResetStatics();
    Engine engine;
    AttachEngineLayers(engine);
    RegisterMainScene(engine);
    engine.LoadScene("main");
    Bot bot;
    std::vector<Span> spans(static_cast<size_t>((gSeconds + kSpanSeconds - 1) / kSpanSeconds));
    std::map<std::string, std::pair<int, int>> peak;  // pool: most in use, copies planned
    std::vector<PoolBase*> pools;
    for (long long frame = 0; frame < static_cast<long long>(gSeconds) * kFramesPerSecond; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      engine.Frame(1.0f / kFramesPerSecond);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      Span& span = spans[static_cast<size_t>(frame / (kSpanSeconds * kFramesPerSecond))];
      span.totalMs += ms;
      span.maxMs = std::max(span.maxMs, ms);
      ++span.frames;
      bot.AfterFrame();
      if (frame % kFramesPerSecond == 0) {
        pools.clear();
        for (GameObject* root : engine.RootObjects()) root->GetComponentsInChildren(pools, true);
        for (const PoolBase* p : pools) {
          auto& [most, planned] = peak[std::string(p->TypeName())];
          most = std::max(most, p->CopiesMade() - p->CopiesResting());
          planned = p->CopiesPlanned();
        }
      }
    }
    std::printf("minutes    mean frame ms  max frame ms\n");
    for (size_t i = 0; i < spans.size(); ++i)
      std::printf("%3zu-%-3zu    %13.3f  %12.3f\n", i * 10, std::min<size_t>((i + 1) * 10, static_cast<size_t>(gSeconds / 60)),
                  spans[i].totalMs / static_cast<double>(std::max(1LL, spans[i].frames)), spans[i].maxMs);
    std::string line = "most in use / planned:";
    for (const auto& [name, figures] : peak)
      line += " " + name + " " + std::to_string(figures.first) + "/" + std::to_string(figures.second);
    std::printf("%s\n", line.c_str());
    const double first = spans.front().totalMs / static_cast<double>(std::max(1LL, spans.front().frames));
    const double last = spans.back().totalMs / static_cast<double>(std::max(1LL, spans.back().frames));
    state.counters["first_ten_mean_ms"] = first;
    state.counters["last_ten_mean_ms"] = last;
    state.counters["last_over_first"] = first > 0 ? last / first : 0;
    if (last > kMostGrowth * first) state.SkipWithError("the frame grows over the run");
  }
}
BENCHMARK(BM_LongRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) korvane::gSeconds = std::max(korvane::kSpanSeconds, std::atoi(argv[1]));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
