// Korvane's entry point: reads the command line, builds the engine and the scene "main",
// and runs it in a window or headless.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/bot.h"
#include "app/command_line.h"
#include "app/frame_kind.h"
#include "app/run_meter.h"
#include "app/run_report.h"
#include "app/state_hash.h"
#include "foundation/tuning_file.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "platform/runtime/data_directory.h"
#include "platform/runtime/headless_runner.h"
#include "platform/window/window.h"
#include "platform/window/window_runner.h"
#include "scene/back_navigation.h"
#include "scene/house_video.h"
#include "scene/main_scene.h"
#include "services/ad_layer.h"
#include "services/scripted_ad_provider.h"

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

int Fail(const std::string& message) {
  std::fprintf(stderr, "korvane: %s\n", message.c_str());
  return 2;
}

// A file written after the run is checked before it: an hour of play is not lost to a typo.
std::string CheckOutputFile(const std::string& option, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (!std::filesystem::exists(folder, ec)) return option + ": the folder '" + folder.string() + "' does not exist";
  if (!std::filesystem::is_directory(folder, ec)) return option + ": '" + folder.string() + "' is not a folder";
  if (std::filesystem::is_directory(file, ec)) return option + ": '" + file.string() + "' is a folder";
  if (::access(folder.c_str(), W_OK) != 0) return option + ": cannot write in the folder '" + folder.string() + "'";
  return "";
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

int Run(int argc, char** argv) {
  using namespace korvane;
  ParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return Fail(parsed.error + " (korvane --help lists the options)");
  const CommandLine& cl = parsed.options;
  if (cl.help) {
    std::fputs(Usage(), stdout);
    return 0;
  }
  std::filesystem::path screenshot = cl.screenshot;
  for (auto [option, file] : {std::pair{"--screenshot", cl.screenshot}, std::pair{"--report", cl.report}})
    if (!file.empty())
      if (std::string error = CheckOutputFile(option, file); !error.empty()) return Fail(error);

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

  // Play in a window keeps the player's profile; a headless run without --data-dir gets a
  // fresh directory of its own, removed at exit, and never touches it. Declared before the
  // engine, so that it outlives everything that saves into it.
  std::string dirError;
  std::unique_ptr<DataDirectory> dataDir =
      !cl.dataDir.empty() ? DataDirectory::Claim(cl.dataDir, dirError)
      : window            ? DataDirectory::Claim(AppInfo::PersistentDataPath(), dirError)
                          : DataDirectory::ClaimTemporary(dirError);
  if (!dataDir) return Fail(dirError);
  AppInfo::SetPersistentDataPath(dataDir->path());

  SpriteLibrary::Generate(AppInfo::ScreenWidth(), AppInfo::ScreenHeight());

  // Rewarded videos: scripted when asked, else the house video in a window and none headless.
  if (auto scripted = ParseScriptedAds(cl.ads)) AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(*scripted));
  else if (window || cl.ads == "house") AdLayer::SetProvider(std::make_unique<HouseVideo>());
  else AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(ScriptedAds::Unavailable));
  // The back key walks back a step (closes, pauses, asks) rather than quitting at once.
  Window::SetEscapeHandler([] {
    if (BackNavigation* back = BackNavigation::Instance()) back->Back();
  });

  Engine engine;
  AttachEngineLayers(engine);  // tweens, physics, input and the UI event system
  try {
    RegisterMainScene(engine);
  } catch (const TuningError& e) {
    return Fail(e.what());
  }
  engine.LoadScene("main");

  HeadlessOptions options;
  options.frameRate = cl.frameRate.value_or(options.frameRate);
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
  if (window)
    windowRunner = std::make_unique<WindowRunner>(engine, *window, *windowRenderer,
                                                  WindowRunOptions{cl.frames, cl.seconds, cl.frameRate.value_or(0)});
  else {
    // Ctrl-C or a kill ends a headless run as its limit would: figures, report, clean-up.
    std::signal(SIGINT, [](int sig) { gStopSignal = sig; });
    std::signal(SIGTERM, [](int sig) { gStopSignal = sig; });
  }
  std::function<bool()> step = [&] { return windowRunner ? windowRunner->Step() : runner.Step(); };

  RunMeter meter;
  StateHash hash;
  FrameClassifier kinds(engine);
  auto clock = std::chrono::steady_clock::now;
  auto runStart = clock();
  try {
    while (!gStopSignal) {
      const double startSeconds = Time::unscaledTimeAsDouble();
      const long long allocationsBefore = HeapCounter::Allocations();
      auto frameStart = clock();
      if (!step()) break;
      double ms = std::chrono::duration<double, std::milli>(clock() - frameStart).count();
      // The figures' own work stays outside the frame's count.
      const long long allocations = HeapCounter::Allocations() - allocationsBefore;
      meter.AddFrame(ms, allocations, kinds.Classify(), startSeconds);
      hash.Fold();
    }
  } catch (const TuningError& e) {  // the first frame builds the scene from data/
    return Fail(e.what());
  }
  RunFigures figures;
  meter.Fill(figures);
  figures.stateHash = hash.value();
  figures.wallSeconds = std::chrono::duration<double>(clock() - runStart).count();
  figures.gameSeconds = Time::timeAsDouble();
  CollectGameFigures(figures);
  bool shotWritten = screenshot.empty() || WriteScreenshot(screenshot);
  engine.Quit();
  AdLayer::SetProvider(nullptr);  // its video, if one plays, goes with the engine

  if (!cl.report.empty()) {
    std::string error;
    if (!WriteReport(cl.report, MakeReport(figures), error)) {
      std::fprintf(stderr, "korvane: cannot write the report: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("korvane: ran %lld frames, %.1f s of game time in %.2f s\n", figures.frames, figures.gameSeconds,
              figures.wallSeconds);
  if (gStopSignal) return 128 + gStopSignal;
  return shotWritten ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything is released on the way out, the temporary data directory included.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
}
