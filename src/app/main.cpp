// Korvane's entry point: reads the command line, builds the engine and the scene "main",
// and runs it in a window or headless.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_report.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/runtime/headless_runner.h"
#include "scene/main_scene.h"
#include "scene/tuning_file.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvane: %s\n%s", message.c_str(), korvane::Usage());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvane;
  ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return Fail(parsed.error);
  const CommandLine& cl = parsed.options;
  if (cl.help) {
    std::fputs(Usage(), stdout);
    return 0;
  }
  if (!cl.screenshot.empty()) return Fail("--screenshot needs the renderer, which this build does not have yet");

  if (!cl.dataDir.empty()) AppInfo::SetPersistentDataPath(cl.dataDir);
  if (cl.seed) Random::Seed(*cl.seed);
  else Random::SeedFromEntropy();
  AppInfo::SetScreenSize(cl.width, cl.height);

  Engine engine;
  AttachEngineLayers(engine);
  try {
    RegisterMainScene(engine);
  } catch (const TuningError& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 2;
  }
  engine.LoadScene("main");

  HeadlessOptions options;
  options.maxFrames = cl.frames;
  options.maxSeconds = cl.seconds;
  if (!cl.headless) std::puts("korvane: this build has no window yet; running the headless demo");
  if (options.maxFrames < 0 && options.maxSeconds < 0) options.maxSeconds = 30;

  HeadlessRunner runner(engine, options);
  runner.SetPointerFeed([](bool down, Vector2 at) { Input::SetPointer(down, at.x, at.y); });
  RunFigures figures;
  double totalFrameMs = 0;
  // Heap allocations counted at the end of each frame, for the figure of steady play.
  std::vector<long long> allocsAfterFrame;
  allocsAfterFrame.reserve(options.maxFrames >= 0 ? static_cast<size_t>(options.maxFrames)
                                                  : static_cast<size_t>(options.maxSeconds / options.frameSeconds) + 2);
  auto clock = std::chrono::steady_clock::now;
  auto runStart = clock();
  try {
    while (true) {
      auto frameStart = clock();
      if (!runner.Step()) break;
      double ms = std::chrono::duration<double, std::milli>(clock() - frameStart).count();
      allocsAfterFrame.push_back(HeapCounter::Allocations());
      totalFrameMs += ms;
      if (ms > figures.maxFrameMs) figures.maxFrameMs = ms;
    }
  } catch (const TuningError& e) {  // the first frame builds the scene from data/
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 2;
  }
  figures.frames = runner.frames();
  figures.wallSeconds = std::chrono::duration<double>(clock() - runStart).count();
  figures.gameSeconds = Time::timeAsDouble();
  figures.meanFrameMs = figures.frames > 0 ? totalFrameMs / static_cast<double>(figures.frames) : 0;
  if (allocsAfterFrame.size() >= 2) {
    size_t half = allocsAfterFrame.size() / 2;
    figures.allocsPerFrame = static_cast<double>(allocsAfterFrame.back() - allocsAfterFrame[half - 1]) /
                             static_cast<double>(allocsAfterFrame.size() - half);
  }
  CollectGameFigures(figures);
  engine.Quit();

  if (!cl.report.empty()) {
    std::string error;
    if (!WriteReport(cl.report, MakeReport(figures), error)) {
      std::fprintf(stderr, "korvane: cannot write the report: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("korvane: ran %lld frames, %.1f s of game time in %.2f s\n", figures.frames, figures.gameSeconds,
              figures.wallSeconds);
  return 0;
}
