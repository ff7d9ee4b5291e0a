// The tween passes with 10,000 running tweens: time per tween per update, and heap
// allocations per frame once the pools are warm (also while tweens are made and end).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/sequence.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tweens.h"
#include "platform/tween/value_tweens.h"
#include "platform/core/heap_counter.h"

namespace korvane {
namespace {

constexpr int kTweens = 10000;

class Glow : public Component {
  KORVANE_COMPONENT(Glow)
 public:
  float exponent = 0;
  Color colour;
};

// Runs frames and reports the figures; `perFrame` runs before each frame (churn).
template <typename PerFrame>
void Measure(benchmark::State& state, Engine& engine, int running, PerFrame perFrame) {
  for (int i = 0; i < 240; ++i) {  // warm-up: pools and lists reach their size
    perFrame();
    engine.Frame(1.0f / 60);
  }
  long long allocsBefore = HeapCounter::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    perFrame();
    engine.Frame(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(HeapCounter::Allocations() - allocsBefore) / static_cast<double>(frames);
  state.counters["ns_per_tween"] = benchmark::Counter(static_cast<double>(frames) * running,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["running"] = Tweens::ActiveCount();
}

// Endless moves of scene objects with the default ease, the commonest tween of the game.
void BM_TweenUpdateMoves(benchmark::State& state) {
  Engine engine;
  Tweens::Attach(engine);
  for (int i = 0; i < kTweens; ++i) {
    Transform& t = GameObject::Create("ball")->transform();
    Tweens::LocalMove(t, {static_cast<float>(i % 7), 4, 0}, 0.5f + static_cast<float>(i % 10) * 0.1f)
        .SetLoops(-1, LoopType::Yoyo);
  }
  Measure(state, engine, kTweens, [] {});
}
BENCHMARK(BM_TweenUpdateMoves)->Unit(benchmark::kMicrosecond);

// A mix: spins, scales, fields through lambdas, and colour-cycle sequences.
void BM_TweenUpdateMixed(benchmark::State& state) {
  Engine engine;
  Tweens::Attach(engine);
  int running = 0;
  for (int i = 0; i < kTweens / 4; ++i) {
    GameObject* o = GameObject::Create("item");
    Glow* g = o->AddComponent<Glow>();
    Tweens::LocalRotate(o->transform(), {0, 0, 180}, 1).SetRelative().SetLoops(-1);
    Tweens::Scale(o->transform(), 1.5f, 0.7f).SetLoops(-1, LoopType::Yoyo);
    Tweens::Field(*g, g->exponent, 10.0f, 2).SetLoops(-1, LoopType::Yoyo);
    Sequence cycle = Tweens::Sequence();
    for (int s = 0; s < 7; ++s) {
      auto get = [g] { return g->colour; };
      auto set = [g](Color c) { g->colour = c; };
      cycle.Append(Tweens::To(get, set, Color{static_cast<float>(s) * 0.1f, 1, 0, 1}, 0.02f).SetTarget(*g)).AppendInterval(0.04f);
    }
    cycle.SetLoops(-1).SetId("InvAnim");
    running += 4;
  }
  Measure(state, engine, running, [] {});
}
BENCHMARK(BM_TweenUpdateMixed)->Unit(benchmark::kMicrosecond);

// Steady churn: 100 short tweens with callbacks and ids are made every frame and as many
// end, beside 10,000 running ones.
void BM_TweenUpdateChurn(benchmark::State& state) {
  Engine engine;
  Tweens::Attach(engine);
  std::vector<Transform*> items;
  for (int i = 0; i < kTweens; ++i) {
    Transform& t = GameObject::Create("ball")->transform();
    items.push_back(&t);
    Tweens::LocalMove(t, {1, 4, 0}, 1).SetLoops(-1, LoopType::Yoyo);
  }
  int made = 0, ended = 0;
  auto perFrame = [&] {
    for (int i = 0; i < 100; ++i) {
      Transform& t = *items[static_cast<size_t>(made++ % kTweens)];
      Tweens::Sequence()
          .Append(Tweens::PunchScale(t, {0.2f, 0.2f, 0.2f}, 0.4f, 0, 1))
          .AppendCallback([&ended] { ++ended; })
          .SetId("TapAnimation");
    }
  };
  Measure(state, engine, kTweens + 100 * 24, perFrame);
  benchmark::DoNotOptimize(ended);
}
BENCHMARK(BM_TweenUpdateChurn)->Unit(benchmark::kMicrosecond);

// A lookup by id scans the running tweens: the cost of one Tweens::Kill or IsTweening.
void BM_TweenKillByIdAmong10000(benchmark::State& state) {
  Engine engine;
  Tweens::Attach(engine);
  for (int i = 0; i < kTweens; ++i) {
    Transform& t = GameObject::Create("ball")->transform();
    Tweens::LocalMove(t, {1, 4, 0}, 1).SetLoops(-1, LoopType::Yoyo).SetId("InvAnim" + std::to_string(i));
  }
  engine.Frame(1.0f / 60);
  int killed = 0;
  for (auto _ : state) killed += Tweens::Kill("InvAnim-none");
  benchmark::DoNotOptimize(killed);
}
BENCHMARK(BM_TweenKillByIdAmong10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
