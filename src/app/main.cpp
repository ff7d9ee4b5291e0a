// Korvane's entry point: reads the command line, builds the engine and the scene "main",
// and runs it in a window or headless.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/audio_out.h"
#include "app/bot.h"
#include "app/command_line.h"
#include "app/run_report.h"
#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "platform/runtime/headless_runner.h"
#include "platform/window/window.h"
#include "platform/window/window_runner.h"
#include "scene/main_scene.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvane: %s\n%s", message.c_str(), korvane::Usage());
  return 2;
}

// Draws the scene as the last frame left it, offscreen, into a PNG.
bool WriteScreenshot(const std::filesystem::path& path) {
  using namespace korvane;
  std::string error;
  auto renderer = Renderer::CreateOffscreen(AppInfo::ScreenWidth(), AppInfo::ScreenHeight(), error);
  if (renderer) {
    renderer->RenderFrame();
    if (renderer->SavePng(path, error)) {
      std::error_code ec;
      std::filesystem::path shown = std::filesystem::absolute(path, ec);
      std::printf("korvane: screenshot written to %s\n", (ec ? path : shown).string().c_str());
      return true;
    }
  }
  std::fprintf(stderr, "korvane: cannot write the screenshot: %s\n", error.c_str());
  return false;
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
  std::filesystem::path screenshot = cl.screenshot;
  if (!screenshot.empty()) {
    std::error_code ec;
    std::filesystem::path folder = screenshot.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
      return Fail("--screenshot: the folder '" + folder.string() + "' does not exist");
  }

  if (!cl.dataDir.empty()) AppInfo::SetPersistentDataPath(cl.dataDir);
  if (cl.seed) Random::Seed(*cl.seed);
  else Random::SeedFromEntropy();
  AppInfo::SetScreenSize(cl.width, cl.height);

  // A window when there is a display; without one, the headless demo and its screenshot.
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> windowRenderer;
  if (!cl.headless) {
    std::string why;
    window = Window::Open(cl.width, cl.height, why);
    if (window) {
      windowRenderer = Renderer::CreateForWindow(window->sdlWindow(), Time::vSyncCount() > 0, why);
      if (!windowRenderer) window.reset();
    }
    if (window) {
      Vector2 pixels = window->drawableSize();
      AppInfo::SetScreenSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    } else {
      if (screenshot.empty())
        screenshot = std::filesystem::path(argv[0]).parent_path() / "korvane-demo.png";
      std::printf("korvane: no display available (%s); running the headless demo\n", why.c_str());
    }
  }
  SpriteLibrary::Generate(AppInfo::ScreenWidth(), AppInfo::ScreenHeight());

  Engine engine;
  AttachEngineLayers(engine);  // tweens, physics, input and the UI event system
  AudioRun audio;
  if (std::string why; !audio.Start(engine, window != nullptr, cl.audioOut, why)) return Fail(why);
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
  if (!window && options.maxFrames < 0 && options.maxSeconds < 0) options.maxSeconds = 30;

  HeadlessRunner runner(engine, options);
  runner.SetPointerFeed([](bool down, Vector2 at) { Input::SetPointer(down, at.x, at.y); });
  Bot bot;
  if (cl.bot) runner.SetAfterFrame([&bot] {
    bot.AfterFrame();
    return true;
  });
  std::unique_ptr<WindowRunner> windowRunner;
  if (window) windowRunner = std::make_unique<WindowRunner>(engine, *window, *windowRenderer,
                                                            WindowRunOptions{cl.frames, cl.seconds});
  std::function<bool()> step = [&] { return windowRunner ? windowRunner->Step() : runner.Step(); };
  RunFigures figures;
  double totalFrameMs = 0;
  // Heap allocations counted at the end of each frame, for the figure of steady play.
  std::vector<long long> allocsAfterFrame;
  // A window with no limit runs until closed: its list just grows.
  allocsAfterFrame.reserve(options.maxFrames >= 0    ? static_cast<size_t>(options.maxFrames)
                           : options.maxSeconds >= 0 ? static_cast<size_t>(options.maxSeconds / options.frameSeconds) + 2
                                                     : 0);
  auto clock = std::chrono::steady_clock::now;
  auto runStart = clock();
  try {
    while (true) {
      auto frameStart = clock();
      if (!step()) break;
      double ms = std::chrono::duration<double, std::milli>(clock() - frameStart).count();
      allocsAfterFrame.push_back(HeapCounter::Allocations());
      totalFrameMs += ms;
      if (ms > figures.maxFrameMs) figures.maxFrameMs = ms;
    }
  } catch (const TuningError& e) {  // the first frame builds the scene from data/
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 2;
  }
  figures.frames = windowRunner ? windowRunner->frames() : runner.frames();
  figures.wallSeconds = std::chrono::duration<double>(clock() - runStart).count();
  figures.gameSeconds = Time::timeAsDouble();
  figures.meanFrameMs = figures.frames > 0 ? totalFrameMs / static_cast<double>(figures.frames) : 0;
  if (allocsAfterFrame.size() >= 2) {
    size_t half = allocsAfterFrame.size() / 2;
    figures.allocsPerFrame = static_cast<double>(allocsAfterFrame.back() - allocsAfterFrame[half - 1]) /
                             static_cast<double>(allocsAfterFrame.size() - half);
  }
  CollectGameFigures(figures);
  bool shotWritten = screenshot.empty() || WriteScreenshot(screenshot);
  engine.Quit();
  if (std::string why; !audio.Finish(why)) {
    std::fprintf(stderr, "korvane: cannot write the sound: %s\n", why.c_str());
    return 1;
  }

  if (!cl.report.empty()) {
    std::string error;
    if (!WriteReport(cl.report, MakeReport(figures), error)) {
      std::fprintf(stderr, "korvane: cannot write the report: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("korvane: ran %lld frames, %.1f s of game time in %.2f s\n", figures.frames, figures.gameSeconds,
              figures.wallSeconds);
  return shotWritten ? 0 : 1;
}
