// One frame of a scene of 2,000 components (updates, physics steps, a repeated invocation
// and waiting routines), and the heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/core/heap_counter.h"

namespace korvane {
namespace {

class Mover : public Component {
  KORVANE_COMPONENT(Mover)
  KORVANE_METHODS(Mover, KORVANE_METHOD(Mover, tick))
 public:
  float speed = 1;
  int ticks = 0;
  void tick() { ++ticks; }

 protected:
  void Update() override {
    Vector3 p = transform().localPosition();
    p.y += speed * Time::deltaTime();
    transform().SetLocalPosition(p);
  }
  // Speed climbs from 1 by 0.01 a fixed step and drops back to 1 once past 10, after about 900
  // steps, so it stays bounded however long the run.
  void FixedUpdate() override { speed = speed > 10 ? 1 : speed + 0.01f; }
};

// Never returns; it holds `counter` by reference, so the int must outlive every frame that can
// resume the routine.
Routine Wait(int& counter) {
  for (;;) {
    co_await WaitForSeconds{0.05f};
    ++counter;
  }
}

void BM_EngineFrame2000Components(benchmark::State& state) {
  Engine engine;
  int resumed = 0;
  for (int i = 0; i < 2000; ++i) {
    GameObject* o = GameObject::Create("mover");
    auto* m = o->AddComponent<Mover>();
    // Indices 0, 100, 200 and so on give 20 invocations; those ending in 50 give 20 routines on
    // other movers.
    if (i % 100 == 0) m->InvokeRepeating("tick", 0, 0.2f);
    if (i % 100 == 50) m->StartCoroutine(Wait(resumed));
  }
  for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);  // warm-up: buffers reach their size
  long long allocsBefore = HeapCounter::Allocations();
  long long frames = 0;
  for (auto _ : state) {
    engine.Frame(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(HeapCounter::Allocations() - allocsBefore) / static_cast<double>(frames);
  // Inverted rate: elapsed seconds over frames times 2000, so a 100 us frame gives 5e-8, or 50 ns.
  // The 2000 must match the loop above.
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(frames) * 2000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(resumed);
}
BENCHMARK(BM_EngineFrame2000Components)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
