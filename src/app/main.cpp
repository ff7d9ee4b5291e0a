// Korvane's entry point: reads the command line, claims the data directory, plays the starts of
// the game in a window or headless (app/game_start.h), and reports on the last one.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/audio_out.h"
#include "app/command_line.h"
#include "app/game_start.h"
#include "app/layer_check.h"
#include "app/replay.h"
#include "app/run_report.h"
#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/render/pictures.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "platform/runtime/data_directory.h"
#include "platform/window/window.h"
#include "scene/main_scene.h"
#include "session/main_loop.h"
#include "session/daily_challenge.h"
#include "ui/sign_in_view.h"
#include "services/game_services.h"
#include "session/daily_run.h"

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

// What --report says of the board and of the service's verdict.
void FillChallengeFigures(korvane::RunFigures& figures, const std::optional<korvane::ChallengeDay>& challenge) {
  using namespace korvane;
  const MainLoop* loop = MainLoop::Instance();
  figures.board = challenge ? ChallengeBoard(*challenge) : loop ? loop->LeaderBoardID : "main";
  figures.runOver = figures.state == static_cast<int>(GameState::GameOver);
  if (!challenge || !DailyRun::status) return;
  using Verified = RunFigures::Verified;
  switch (DailyRun::status->state) {
    case RunStatus::State::Pending: figures.verified = Verified::Pending; break;
    case RunStatus::State::Verified: figures.verified = Verified::Yes; break;
    case RunStatus::State::Refused: figures.verified = Verified::No; break;
    case RunStatus::State::Unverified:
    case RunStatus::State::Failed: break;  // no verifier answered
  }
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
  for (auto [option, file] : {std::pair{"--screenshot", cl.screenshot}, std::pair{"--report", cl.report},
                              std::pair{"--audio-out", cl.audioOut},
                              std::pair{"--record", cl.record}})
    if (!file.empty())
      if (std::string error = CheckOutputFile(option, file); !error.empty()) return Fail(error);

  // A replay brings the seed and the tuning overrides of its run.
  std::optional<Replay> replay;
  const std::string dataDigest = DataDigest(DefaultDataDir());
  if (!cl.replay.empty()) {
    ReplayRead read = ReadReplay(cl.replay);
    if (!read.replay) return Fail(read.error);
    replay = std::move(read.replay);
    if (std::string why = ReplaySourceMismatch(replay->header, AppInfo::Version(), dataDigest); !why.empty()) {
      if (!cl.force) return Fail(why + "; --force plays it anyway");
      std::fprintf(stderr, "korvane: %s; played anyway (--force)\n", why.c_str());
    }
    if (!replay->cutShort.empty()) std::fprintf(stderr, "korvane: %s; played up to there\n", replay->cutShort.c_str());
  }
  // The daily challenge this game plays: the command line's, or the one the replay was played for.
  std::optional<ChallengeDay> challenge;
  if (replay && !replay->header.challenge.empty()) challenge = ParseChallengeDay(replay->header.challenge);
  else if (!replay && cl.daily) challenge = cl.dailyDate.empty() ? TodayUtc() : ParseChallengeDay(cl.dailyDate);
  // A seed is always chosen here, so that a recording can name it.
  const uint64_t seed = replay      ? replay->header.seed
                        : challenge ? ChallengeSeed(*challenge, dataDigest)
                        : cl.seed   ? *cl.seed
                                    : FreshSeed();
  if (!cl.language.empty()) AppInfo::SetSystemLanguageOverride(cl.language);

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
    if (!window) {
      // The temporary directory, since an installed executable's folder is not writable.
      if (screenshot.empty()) screenshot = std::filesystem::temp_directory_path() / "korvane-demo.png";
      std::printf("korvane: no display available (%s); running the headless demo\n", why.c_str());
    }
  }
  // The screen of every start, a replay's and a watched run's too: the window's own, else the
  // command line's. A replay converts its pointer with the screens it recorded.
  auto setScreen = [&] {
    if (!window) return AppInfo::SetScreenSize(cl.width, cl.height);
    Vector2 pixels = window->drawableSize();
    AppInfo::SetScreenSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
  };
  setScreen();
  // A headless run that ends in no picture spares the work done only for drawing.
  Pictures::SetDrawn(window || !screenshot.empty() || cl.checkLayers);

  // Play in a window keeps the player's profile; a headless run without --data-dir gets a
  // fresh directory of its own, removed at exit, and never touches it. Declared before the
  // engine, so that it outlives everything that saves into it.
  std::string dirError;
  // A replay, even in a window, plays on a fresh directory with the profile it was recorded
  // with: it must not spend the player's coins.
  // So does the autoplayer's attract mode in a window: it must not spend them either.
  std::unique_ptr<DataDirectory> dataDir =
      !cl.dataDir.empty()            ? DataDirectory::Claim(cl.dataDir, dirError)
      : window && !replay && !cl.bot ? DataDirectory::Claim(AppInfo::PersistentDataPath(), dirError)
                                     : DataDirectory::ClaimTemporary(dirError);
  if (!dataDir) return Fail(dirError);
  AppInfo::SetPersistentDataPath(dataDir->path());
  // The profile's last writes run on the save writer's thread: done on every way out of the run
  // (after the engine, which is declared below), before the directory is unlocked or removed.
  struct FlushSavesAtTheEnd {
    ~FlushSavesAtTheEnd() { PlayerDataManager::FlushSaves(); }
  } flushSaves;
  if (replay)
    if (std::string error; !RestoreProfile(*replay, dataDir->path(), error))
      return Fail("cannot restore the replay's profile: " + error);

  // The leaderboard of this run: the command line's, else the player's preference.
  if (!cl.leaderboard.empty()) GameServices::Choose(cl.leaderboard);
  SignInView::ScriptedName = cl.playerName;

  // Rewarded videos: scripted when asked, else the house video in a window and none headless.
  // A replay brings the choice of its run, since a video's end changes the game.
  const std::string playersAds = !cl.ads.empty() ? cl.ads : window ? "house" : "unavailable";

  AudioRun audio;
  if (std::string why; !audio.Start(window != nullptr, cl.audioOut, why)) return Fail(why);

  Start start;
  start.seed = seed;
  start.overrides = replay ? replay->header.overrides : cl.tuningOverrides;
  start.ads = replay ? replay->header.ads : playersAds;
  start.challenge = challenge;
  // The window keeps the last run's replay in the data directory, for a bug report; a
  // challenge run's replay is what goes to its board, so every challenge run is recorded.
  start.recordTo = !cl.record.empty()     ? std::filesystem::path(cl.record)
                   : challenge && !replay ? dataDir->path() / kDailyRunFile
                   : window && !replay    ? dataDir->path() / "last_run.krec"
                                          : std::filesystem::path();
  start.page = cl.page;
  start.replay = std::move(replay);

  auto clock = std::chrono::steady_clock::now;
  auto runStart = clock();
  if (!window) {
    // Ctrl-C or a kill ends a headless run as its limit would: figures, report, clean-up.
    std::signal(SIGINT, [](int sig) { gStopSignal = sig; });
    std::signal(SIGTERM, [](int sig) { gStopSignal = sig; });
  }
  GameStarts starts(StartSetting{cl, window.get(), windowRenderer.get(), dataDir->path(), dataDigest, playersAds,
                                 gStopSignal, setScreen});
  if (std::string failure; !starts.Play(std::move(start), failure)) return Fail(failure);
  // ... once the service has answered (the client gives up in time).
  while (starts.challengeOver && !window && !gStopSignal && DailyRun::status && !DailyRun::status->settled) {
    GameServices::Current().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  RunFigures figures;
  starts.meter->Fill(figures);
  figures.stateHash = starts.hash->value();
  figures.wallSeconds = std::chrono::duration<double>(clock() - runStart).count();
  figures.firstFrameMs = starts.firstFrameMs;
  figures.gameSeconds = Time::timeAsDouble();
  CollectGameFigures(figures);
  starts.timeline->Fill(figures);
  FillChallengeFigures(figures, starts.start.challenge);
  bool shotWritten = screenshot.empty() || WriteScreenshot(screenshot);
  bool layersRead = true;
  if (cl.checkLayers) {
    std::string error;
    const std::vector<LayerDifference> layers = CheckLayers(AppInfo::ScreenWidth(), AppInfo::ScreenHeight(), error);
    if (!error.empty()) {
      std::fprintf(stderr, "korvane: cannot check the layers: %s\n", error.c_str());
      layersRead = false;
    } else {
      std::printf("korvane: %s\n", DescribeLayers(layers).c_str());
      layersRead = layers.empty() || layers.front().meanDifference <= kLayerBound;
    }
  }
  // The recording's end; what was played, for the replay's verdict.
  std::unique_ptr<ReplayPlayer> played = std::move(starts.player);
  starts.EndStart();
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
  if (gStopSignal) return 128 + gStopSignal;
  if (played && !ReportReplay(*played, starts.hash->value(), cl.force)) return 1;
  return shotWritten && starts.recorded && layersRead ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything is released on the way out, the temporary data directory included.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // A process short of memory (a low `ulimit -v`, a verifier's limit) says so plainly.
    std::fputs("korvane: out of memory (std::bad_alloc)\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
}
