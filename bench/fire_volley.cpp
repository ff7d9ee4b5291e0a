// The game's heaviest load: the scene "main" with a 100-ball snake held firing into the field
// for 60 s of game time, headless. Volleys of 25 balls leave every 0.2 s, each ball a physics body
// in flight for seconds. Measures the game's work per 60 Hz frame (fixed steps, components,
// invocations, tweens: the engine's whole frame, with no renderer attached) and its spread, the
// physics phase within it, heap allocations per frame in steady play (frames without a scene
// load, once the pools have grown) and the pools' sizes over the run. Two more runs of the same
// play: one compares the physics phase with Box2D stepping the same bodies alone
// (box2d_anchor.h), one fits the frame's cost to the shots in flight over five volley sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/bot.h"
#include "bench_data_dir.h"
#include "box2d_anchor.h"
#include "foundation/pool_base.h"
#include "level/block.h"
#include "persistence/save_slots.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tweens.h"
#include "platform/ui/event_system.h"
#include "scene/main_scene.h"
#include "session/main_loop.h"
#include "snake/fire_ball.h"
#include "snake/paddle.h"

namespace korvane {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSnakeBalls = 100;
constexpr int kFramesPerSecond = 60;
constexpr int kSeconds = 60;
constexpr int kFrames = kSeconds * kFramesPerSecond;
// Pools grow while the first volleys fill the sky; allocations are counted after this.
constexpr int kWarmUpSeconds = 15;
constexpr double kFrameBudgetMs = 0.5;
// The bare world is copied after every this many steady frames; the copy leaves the caches
// cold, so the frame it is compared with is the one before it, well after the last copy.
constexpr int kAnchorEveryFrames = 10;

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

struct Shots {
  int inFlight = 0;
  int belowView = 0;  // of those, below the view's bottom edge: seen by nobody, still simulated
};

// Shots in flight as the simulation sees them: bodies in it that fall and have a shape.
Shots ShotsInFlight(const detail::PhysicsWorld& physics) {
  const Camera* camera = Camera::main();
  const float bottom = camera ? camera->transform().position().y - camera->orthographicSize() : -1e30f;
  Shots shots;
  for (const b2Body* b = physics.solver().GetBodyList(); b; b = b->GetNext()) {
    if ((!b->IsEnabled() && !physics.Flying(*b)) || b->GetType() != b2_dynamicBody || b->GetGravityScale() == 0 || !b->GetFixtureList()) continue;
    ++shots.inFlight;
    // The ball's whole circle below the edge.
    shots.belowView += b->GetPosition().y + b->GetFixtureList()->GetShape()->m_radius < bottom;
  }
  return shots;
}

struct VolleyRun {
  std::vector<double> frameMs, physicsMs;  // per frame
  double inFlight = 0, belowView = 0;      // summed over the frames
  long long steadyFrames = 0, steadyAllocs = 0, loadFrames = 0, fired = 0, broken = 0;
  std::vector<PoolSizes> plateau;
  // The sampled frames' physics phase and Box2D's own steps of the same bodies.
  double anchoredPhysicsSeconds = 0, anchorSeconds = 0;
  long long anchorSamples = 0, anchorBodies = 0;
};

// The physics step's time within the fixed steps, between two handlers around it.
struct PhaseTimer {
  Clock::time_point start;
  double seconds = 0;
};

// As AttachEngineLayers, with the physics step between two timing handlers.
void AttachTimedLayers(Engine& engine, PhaseTimer& timer) {
  Tweens::Attach(engine);
  engine.AddPhaseHandler(FramePhase::FixedStep, [&timer] { timer.start = Clock::now(); });
  Physics::Attach(engine);
  engine.AddPhaseHandler(FramePhase::FixedStep,
                         [&timer] { timer.seconds += std::chrono::duration<double>(Clock::now() - timer.start).count(); });
  Input::Attach(engine);
  EventSystem::Attach(engine);
}

constexpr int kGameVolleyCap = 0;

// Set: the star bonus is on for the whole run, every ball cycling the star's colours.
bool starForced = false;

// The star's eight seconds never end: its end is killed as soon as it has started.
void KeepStarOn() {
  MainLoop* session = MainLoop::Instance();
  if (!starForced || !session || session->invincible) return;
  session->startBonusStar();
  Tweens::Kill("BonusStar");
}

// One 60 s run of the heaviest load with volleys of at most `volleyCap` balls (kGameVolleyCap:
// the game's own cap).
VolleyRun RunVolleys(int volleyCap, bool anchor, bool recordPools) {
  VolleyRun run;
  run.frameMs.reserve(kFrames);
  run.physicsMs.reserve(kFrames);
  Random::Seed(3);
  Engine::ResetStatics();
  Engine engine;
  PhaseTimer physics;
  AttachTimedLayers(engine, physics);
  RegisterMainScene(engine);
  engine.LoadScene("main");
  engine.Frame(1.0f / kFramesPerSecond);  // builds the scene
  if (volleyCap != kGameVolleyCap) Paddle::maxBallFired = volleyCap;  // after the reset of the statics
  Paddle& snake = *Paddle::Instance();
  snake.startBallCount = kSnakeBalls;
  MainLoop::Instance()->StartGame();
  KeepStarOn();
  // The autoplayer holds the finger down and steers for the cheapest way through the lines,
  // so that the head is seldom pressed against a block (each hit holds fire back).
  Bot bot;
  const detail::PhysicsWorld& world = detail::PhysicsWorld::Get();
  const long long firedBefore = FireBalls::launched, brokenBefore = Block::blocksBroken;
  for (int frame = 1; frame <= kFrames; ++frame) {
    const int loadsBefore = engine.sceneLoadCount();
    const long long allocsBefore = HeapCounter::Allocations();
    physics.seconds = 0;
    const auto start = Clock::now();
    engine.Frame(1.0f / kFramesPerSecond);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const long long allocs = HeapCounter::Allocations() - allocsBefore;
    // Outside the measured frame: the profile's file work, handed to the save writer's thread,
    // is done before the next frame, as it is in the idle part of a 60 Hz frame (the frames run
    // back to back here, on one core, where the writer would take its time out of the next one).
    WaitForSaves();
    run.frameMs.push_back(ms);
    run.physicsMs.push_back(physics.seconds * 1000);
    // Outside the measured frame: the snake is kept at full length, as pickups would keep it.
    if (engine.sceneLoadCount() != loadsBefore) ++run.loadFrames;
    else if (frame > kWarmUpSeconds * kFramesPerSecond) {
      ++run.steadyFrames;
      run.steadyAllocs += allocs;
      if (anchor && frame % kAnchorEveryFrames == 0) {
        bench::Box2dAnchor bare(world.solver(), [&](const b2Body& b) { return world.Flying(b); });
        run.anchorSeconds += bare.TimedSteps(2, Physics::kStepSeconds, detail::PhysicsWorld::kVelocityIterations,
                                             detail::PhysicsWorld::kPositionIterations);
        run.anchoredPhysicsSeconds += physics.seconds;
        run.anchorBodies += bare.bodies();
        ++run.anchorSamples;
      }
    }
    const Shots shots = ShotsInFlight(world);
    run.inFlight += shots.inFlight;
    run.belowView += shots.belowView;
    bot.AfterFrame();
    KeepStarOn();  // again after a scene load
    if (Paddle* p = Paddle::Instance(); p && p->BallCount() > 0 && p->BallCount() < kSnakeBalls)
      p->Give(kSnakeBalls - p->BallCount());
    if (recordPools && frame % (15 * kFramesPerSecond) == 0) run.plateau.push_back({frame / kFramesPerSecond, Pools()});
  }
  run.fired = FireBalls::launched - firedBefore;
  run.broken = Block::blocksBroken - brokenBefore;
  return run;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// The value below which this share of the frames lie (nearest rank).
double Percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// At the game's reference screen size, in a data directory of its own.
struct DataDir : bench::BenchDataDir {
  DataDir() : BenchDataDir("fire_volley") { AppInfo::SetScreenSize(1080, 1920); }
};

void BM_FireVolley(benchmark::State& state) {
  DataDir dir;
  for (auto _ : state) {
    const VolleyRun run = RunVolleys(kGameVolleyCap, false, true);
    state.SetIterationTime(Mean(run.frameMs) * kFrames / 1000);
    const auto over = std::count_if(run.frameMs.begin(), run.frameMs.end(), [](double ms) { return ms > kFrameBudgetMs; });
    state.counters["ms_per_frame"] = Mean(run.frameMs);
    state.counters["p50_ms"] = Percentile(run.frameMs, 0.50);
    state.counters["p99_ms"] = Percentile(run.frameMs, 0.99);
    state.counters["max_ms"] = *std::max_element(run.frameMs.begin(), run.frameMs.end());
    state.counters["share_over_0_5ms"] = static_cast<double>(over) / kFrames;
    state.counters["physics_ms_per_frame"] = Mean(run.physicsMs);
    state.counters["physics_p99_ms"] = Percentile(run.physicsMs, 0.99);
    state.counters["fire_balls_in_flight"] = run.inFlight / kFrames;
    state.counters["fire_balls_below_view"] = run.belowView / kFrames;
    state.counters["allocs_per_frame"] =
        run.steadyFrames ? static_cast<double>(run.steadyAllocs) / static_cast<double>(run.steadyFrames) : -1;
    state.counters["scene_loads"] = static_cast<double>(run.loadFrames);
    state.counters["fire_balls_fired"] = static_cast<double>(run.fired);
    state.counters["blocks_broken"] = static_cast<double>(run.broken);
    for (const PoolSizes& at : run.plateau) {
      std::string line = "pools at " + std::to_string(at.second) + " s:";
      for (const auto& [name, size] : at.sizes) line += " " + name + " " + size;
      std::fprintf(stderr, "%s\n", line.c_str());  // stdout carries the JSON report
    }
  }
}
BENCHMARK(BM_FireVolley)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same play with the star on throughout, beside the same play without it: under the star
// every ball in the snake and every fired ball cycles the star's colours.
void BM_FireVolleyStar(benchmark::State& state) {
  DataDir dir;
  for (auto _ : state) {
    starForced = true;
    const VolleyRun star = RunVolleys(kGameVolleyCap, false, false);
    starForced = false;
    const VolleyRun plain = RunVolleys(kGameVolleyCap, false, false);
    state.SetIterationTime(Mean(star.frameMs) * kFrames / 1000);
    auto allocs = [](const VolleyRun& r) {
      return r.steadyFrames ? static_cast<double>(r.steadyAllocs) / static_cast<double>(r.steadyFrames) : -1;
    };
    state.counters["ms_per_frame"] = Mean(star.frameMs);
    state.counters["p99_ms"] = Percentile(star.frameMs, 0.99);
    state.counters["allocs_per_frame"] = allocs(star);
    state.counters["ms_per_frame_star_off"] = Mean(plain.frameMs);
    state.counters["p99_ms_star_off"] = Percentile(plain.frameMs, 0.99);
    state.counters["allocs_per_frame_star_off"] = allocs(plain);
    state.counters["fire_balls_in_flight"] = star.inFlight / kFrames;
    state.counters["fire_balls_in_flight_star_off"] = plain.inFlight / kFrames;
    state.counters["scene_loads"] = static_cast<double>(star.loadFrames + plain.loadFrames);
  }
}
BENCHMARK(BM_FireVolleyStar)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The same play; every tenth steady frame the simulation's bodies are copied into a bare Box2D
// world and stepped as the frame steps them. The ratio compares the frames' physics phase (the
// layer's work before and after the solver, the contact calls and the solver) with those steps.
void BM_FireVolleyAgainstBox2d(benchmark::State& state) {
  DataDir dir;
  for (auto _ : state) {
    const VolleyRun run = RunVolleys(kGameVolleyCap, true, false);
    state.SetIterationTime(Mean(run.frameMs) * kFrames / 1000);
    const auto samples = static_cast<double>(std::max(run.anchorSamples, 1LL));
    state.counters["physics_ms"] = run.anchoredPhysicsSeconds * 1000 / samples;
    state.counters["raw_box2d_ms"] = run.anchorSeconds * 1000 / samples;
    state.counters["physics_vs_raw_ratio"] = run.anchorSeconds > 0 ? run.anchoredPhysicsSeconds / run.anchorSeconds : -1;
    state.counters["bodies_copied"] = static_cast<double>(run.anchorBodies) / samples;
    state.counters["samples"] = static_cast<double>(run.anchorSamples);
  }
}
BENCHMARK(BM_FireVolleyAgainstBox2d)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// Least squares of y over 1, x and (with `quadratic`) x squared.
std::array<double, 3> Fit(const std::vector<double>& x, const std::vector<double>& y, bool quadratic) {
  const int n = quadratic ? 3 : 2;
  double a[3][4] = {};
  for (size_t i = 0; i < x.size(); ++i) {
    const double basis[3] = {1, x[i], x[i] * x[i]};
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) a[r][c] += basis[r] * basis[c];
      a[r][3] += basis[r] * y[i];
    }
  }
  for (int p = 0; p < n; ++p)  // Gauss-Jordan; the normal equations are positive definite
    for (int r = 0; r < n; ++r) {
      if (r == p) continue;
      const double f = a[r][p] / a[p][p];
      for (int c = p; c < 4; ++c) a[r][c] -= f * a[p][c];
    }
  std::array<double, 3> k{};
  for (int r = 0; r < n; ++r) k[static_cast<size_t>(r)] = a[r][3] / a[r][r];
  return k;
}

// The frame's cost against the shots in flight: one run per volley cap, each cap's mean frame
// and mean count in flight, fitted by a line and by a parabola (a square term near 0 is a cost
// linear in the shots).
void BM_FireVolleyCaps(benchmark::State& state) {
  DataDir dir;
  constexpr int kCaps[] = {5, 10, 25, 50, 100};
  for (auto _ : state) {
    std::vector<double> inFlight, frameMs, physicsMs;
    double seconds = 0;
    for (int cap : kCaps) {
      const VolleyRun run = RunVolleys(cap, false, false);
      inFlight.push_back(run.inFlight / kFrames);
      frameMs.push_back(Mean(run.frameMs));
      physicsMs.push_back(Mean(run.physicsMs));
      seconds += Mean(run.frameMs) * kFrames / 1000;
      const std::string at = "_cap" + std::to_string(cap);
      state.counters["in_flight" + at] = inFlight.back();
      state.counters["ms" + at] = frameMs.back();
      state.counters["p99_ms" + at] = Percentile(run.frameMs, 0.99);
      state.counters["physics_ms" + at] = physicsMs.back();
    }
    state.SetIterationTime(seconds);
    const std::array<double, 3> line = Fit(inFlight, frameMs, false);
    const std::array<double, 3> parabola = Fit(inFlight, frameMs, true);
    const std::array<double, 3> physicsLine = Fit(inFlight, physicsMs, false);
    state.counters["fit_ms"] = line[0];
    state.counters["fit_us_per_shot"] = line[1] * 1000;
    state.counters["fit2_ms"] = parabola[0];
    state.counters["fit2_us_per_shot"] = parabola[1] * 1000;
    state.counters["fit2_us_per_shot2"] = parabola[2] * 1000;
    state.counters["physics_fit_ms"] = physicsLine[0];
    state.counters["physics_fit_us_per_shot"] = physicsLine[1] * 1000;
    // A line's largest miss, as a share of the measured value.
    auto worstMiss = [&](const std::array<double, 3>& fit, const std::vector<double>& measured) {
      double worst = 0;
      for (size_t i = 0; i < inFlight.size(); ++i)
        worst = std::max(worst, std::fabs(fit[0] + fit[1] * inFlight[i] - measured[i]) / measured[i]);
      return worst;
    };
    state.counters["fit_worst_miss"] = worstMiss(line, frameMs);
    state.counters["physics_fit_worst_miss"] = worstMiss(physicsLine, physicsMs);
  }
}
BENCHMARK(BM_FireVolleyCaps)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
}  // namespace korvane

BENCHMARK_MAIN();
