// Korvane's entry point: reads the command line, builds the engine and the scene "main",
// and runs it in a window or headless.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/audio_out.h"
#include "app/bot.h"
#include "app/command_line.h"
#include "app/frame_kind.h"
#include "app/layer_check.h"
#include "app/process_clock.h"
#include "app/replay.h"
#include "app/run_meter.h"
#include "app/run_report.h"
#include "app/run_timeline.h"
#include "app/state_hash.h"
#include "foundation/tuning_file.h"
#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_library.h"
#include "platform/runtime/data_directory.h"
#include "session/main_loop.h"
#include "platform/runtime/headless_runner.h"
#include "platform/window/window.h"
#include "platform/window/window_runner.h"
#include "scene/back_navigation.h"
#include "scene/house_video.h"
#include "scene/main_scene.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "session/score_manager.h"
#include "ui/sign_in_view.h"
#include "services/ad_layer.h"
#include "services/game_services.h"
#include "services/scripted_ad_provider.h"
#include "session/daily_run.h"

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
// The menu's challenge button: the command line of the fresh game that plays it.
std::vector<std::string> gRelaunch;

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

// Opens a page over the menu once the scene is up; false until then.
bool OpenPage(const std::string& page) {
  using namespace korvane;
  MainLoop* loop = MainLoop::Instance();
  OptionsUI* options = loop ? loop->OptionsPage.Get() : nullptr;
  if (!options) return false;
  loop->showOptionPage();
  if (page == "leaderboard") options->OnClickLeaderboard();
  return true;
}

// The replay's verdict, one line: false when the game went another way than the recording.
bool ReportReplay(const korvane::ReplayPlayer& player, uint64_t hash, bool forced) {
  using namespace korvane;
  const std::string text = StateHashText(hash);
  if (const auto& d = player.divergence()) {
    double at = 0;
    for (long long i = 0; i <= d->frame; ++i) at += player.replay().frames[static_cast<size_t>(i)].deltaSeconds;
    std::printf("korvane: the replay went another way than the recording from frame %lld (%.2f s): %s\n",
                d->frame, at, d->what.c_str());
    return forced;
  }
  if (player.replay().endHash)
    std::printf("korvane: the replay matches the recorded run: state_hash %s\n", text.c_str());
  else
    std::printf("korvane: the replay matches the recording up to frame %lld: state_hash %s\n", player.framesPlayed(),
                text.c_str());
  return true;
}

// The end of a challenge run, at its game over: the recording ends there, and the replay goes
// to the challenge's board. False when the recording could not be written whole.
bool FinishChallengeRun(korvane::ReplayRecorder& recorder, const std::filesystem::path& file, uint64_t hash) {
  using namespace korvane;
  if (!recorder.Finish(hash)) {
    DailyRun::NotSent("its replay could not be written whole");
    return false;
  }
  std::string bytes;
  if (ReadRegularFile(file, bytes, kMaxReplayBytes).status != ReadStatus::Ok) {
    DailyRun::NotSent("cannot read its replay '" + file.string() + "'");
    return true;
  }
  const int32_t score = ScoreManager::Instance() ? ScoreManager::Instance()->Score() : 0;
  if (!DailyRun::Submit(score, std::move(bytes))) Log::Info("Challenge run not sent: no player signed in");
  return true;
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
                                    : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  Random::Seed(seed);
  // A replay plays on this run's screen: the game converts its pointer with the recorded screens.
  AppInfo::SetScreenSize(cl.width, cl.height);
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
    if (window) {
      Vector2 pixels = window->drawableSize();
      AppInfo::SetScreenSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    } else {
      // The temporary directory, since an installed executable's folder is not writable.
      if (screenshot.empty()) screenshot = std::filesystem::temp_directory_path() / "korvane-demo.png";
      std::printf("korvane: no display available (%s); running the headless demo\n", why.c_str());
    }
  }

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
  const std::string ads = replay ? replay->header.ads : !cl.ads.empty() ? cl.ads : window ? "house" : "unavailable";
  if (auto scripted = ParseScriptedAds(ads)) AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(*scripted));
  else AdLayer::SetProvider(std::make_unique<HouseVideo>());
  // The back key walks back a step (closes, pauses, asks) rather than quitting at once.
  Window::SetEscapeHandler([] {
    if (BackNavigation* back = BackNavigation::Instance()) back->Back();
  });

  Engine engine;
  AttachEngineLayers(engine);  // tweens, physics, input and the UI event system
  AudioRun audio;
  if (std::string why; !audio.Start(window != nullptr, cl.audioOut, why)) return Fail(why);
  const std::vector<std::string>& overrides = replay ? replay->header.overrides : cl.tuningOverrides;
  try {
    TuningFile::SetOverrides(overrides);
    RegisterMainScene(engine);
  } catch (const TuningError& e) {
    return Fail(e.what());
  }
  for (const std::string& unmatched : TuningFile::UnmatchedOverrides())
    return Fail("--set " + unmatched + ": no data file has the record '" + unmatched.substr(0, unmatched.find('.')) + "'");
  if (cl.openShop) MainLoop::LoadShopOnOpen = true;  // as the menu's badge does
  DailyRun::playing = challenge;
  engine.LoadScene("main");

  // The window keeps the last run's replay in the data directory, for a bug report; a
  // challenge run's replay is what goes to its board, so every challenge run is recorded.
  std::filesystem::path recordTo = cl.record;
  if (recordTo.empty() && challenge && !replay) recordTo = dataDir->path() / kDailyRunFile;
  if (recordTo.empty() && window && !replay) recordTo = dataDir->path() / "last_run.krec";
  ReplayRecorder recorder;
  std::unique_ptr<ReplayPlayer> player;
  if (replay) {
    player = std::make_unique<ReplayPlayer>(std::move(*replay));
  } else if (!recordTo.empty()) {
    ReplayHeader header{AppInfo::Version(), dataDigest, seed, window ? 0 : cl.frameRate.value_or(60),
                        AppInfo::ScreenWidth(), AppInfo::ScreenHeight(), 60, overrides, ads,
                        challenge ? challenge->Text() : ""};
    std::string error;
    if (!recorder.Start(recordTo, header, dataDir->path(), error)) return Fail("--record: " + error);
  }

  HeadlessOptions options;
  options.frameRate = cl.frameRate.value_or(options.frameRate);
  options.maxFrames = cl.frames;
  options.maxSeconds = cl.seconds;
  // Headless, a challenge plays to its game over (for at most an hour of game time).
  if (!window && options.maxFrames < 0 && options.maxSeconds < 0) options.maxSeconds = challenge ? 3600 : 30;

  HeadlessRunner runner(engine, options);
  runner.SetPointerFeed([](bool down, Vector2 at) { Input::SetPointer(down, at.x, at.y); });
  Bot bot;
  RunMeter meter;
  RunTimeline timeline;
  StateHash hash;
  FrameClassifier kinds(engine);
  auto clock = std::chrono::steady_clock::now;
  auto runStart = clock();
  std::unique_ptr<WindowRunner> windowRunner;
  if (window)
    windowRunner = std::make_unique<WindowRunner>(engine, *window, *windowRenderer,
                                                  WindowRunOptions{cl.frames, cl.seconds, cl.frameRate.value_or(0)});
  else {
    // Ctrl-C or a kill ends a headless run as its limit would: figures, report, clean-up.
    std::signal(SIGINT, [](int sig) { gStopSignal = sig; });
    std::signal(SIGTERM, [](int sig) { gStopSignal = sig; });
  }
  // A replay runs its recorded frames at their recorded times, as fast as it can headless unless
  // --speed paces it, at real time in a window.
  const double speed = cl.speed.value_or(window ? 1.0 : 0.0);
  double replaySeconds = 0;
  std::function<bool()> step = [&] {
    if (!player) return windowRunner ? windowRunner->Step() : runner.Step();
    if (player->done()) return false;
    const float dt = player->BeginFrame();
    if (speed > 0) {
      replaySeconds += dt;
      std::this_thread::sleep_until(runStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                   std::chrono::duration<double>(replaySeconds / speed)));
    }
    if (windowRunner) return windowRunner->Step(dt);
    engine.Frame(dt);
    return true;
  };

  long long framesRun = 0;
  double firstFrameMs = 0;
  bool pageOpened = false;
  bool recorded = true;
  // The challenge run reached its game over (its recording ends there and is sent), or was left
  // before it.
  bool challengeOver = false;
  try {
    while (!gStopSignal) {
      const double startSeconds = Time::unscaledTimeAsDouble();
      const long long allocationsBefore = HeapCounter::ThisThreadAllocations();
      auto frameStart = clock();
      if (!step()) break;
      if (++framesRun == 1) firstFrameMs = 1000 * SecondsSinceProcessStart();
      // The autoplayer takes the pointer after each frame, headless or in a window (attract mode);
      // after a challenge's one life it has nothing left to play.
      if (cl.bot && !challengeOver) bot.AfterFrame();
      // Scripted back presses land between frames, where a real key's handler runs.
      if (std::find(cl.backAtFrames.begin(), cl.backAtFrames.end(), framesRun) != cl.backAtFrames.end())
        if (BackNavigation* back = BackNavigation::Instance()) back->Back();
      if (!pageOpened && !cl.page.empty()) pageOpened = OpenPage(cl.page);
      double ms = std::chrono::duration<double, std::milli>(clock() - frameStart).count();
      // The figures' own work stays outside the frame's count.
      const long long allocations = HeapCounter::ThisThreadAllocations() - allocationsBefore;
      meter.AddFrame(ms, allocations, kinds.Classify(), startSeconds);
      hash.Fold();
      timeline.AfterFrame();
      recorder.EndFrame(hash.value());
      if (player) player->EndFrame(hash.value());
      if (challenge && !player && !challengeOver && MainLoop::CurrentState() == GameState::GameOver) {
        challengeOver = true;
        recorded = FinishChallengeRun(recorder, recordTo, hash.value());
      } else if (challenge && !player && !challengeOver && !DailyRun::Playing()) {
        // Left for the menu halfway (the pause's HOME): no game over, nothing to send.
        challengeOver = true;
        recorded = recorder.Finish(hash.value());
      }
      // Headless, the game ends with the run, so that its figures and hash are the replay's.
      if (challengeOver && !window) break;
      // A replay plays what was recorded, up to the press; it starts nothing new.
      if (DailyRun::launchRequested && !player) break;
    }
  } catch (const TuningError& e) {  // the first frame builds the scene from data/
    return Fail(e.what());
  }
  // ... once the service has answered (the client gives up in time).
  while (challengeOver && !window && !gStopSignal && DailyRun::status && !DailyRun::status->settled) {
    GameServices::Current().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  recorded = recorder.Finish(hash.value()) && recorded;
  if (!recorded)
    std::fprintf(stderr, "korvane: %s the replay '%s' to its end; it plays up to the last frame written\n",
                 recorder.full() ? "the size cap of a replay stopped" : "cannot write", recordTo.c_str());
  RunFigures figures;
  meter.Fill(figures);
  figures.stateHash = hash.value();
  figures.wallSeconds = std::chrono::duration<double>(clock() - runStart).count();
  figures.firstFrameMs = firstFrameMs;
  figures.gameSeconds = Time::timeAsDouble();
  CollectGameFigures(figures);
  timeline.Fill(figures);
  FillChallengeFigures(figures, challenge);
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
  GameServices::Finish();  // the last run's score reaches the leaderboard before the end
  engine.Quit();
  AdLayer::SetProvider(nullptr);  // its video, if one plays, goes with the engine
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
  if (player && !ReportReplay(*player, hash.value(), cl.force)) return 1;
  if (DailyRun::launchRequested && !player) gRelaunch = DailyRelaunchArgs(std::vector<std::string>(argv + 1, argv + argc));
  return shotWritten && recorded && layersRead ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything is released on the way out, the temporary data directory included.
  int status = 1;
  try {
    status = Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
  if (gRelaunch.empty()) return status;
  // The challenge is a fresh start of the game: nothing of this session carries over (class-wide
  // values, the random source, the clocks, the pools), exactly as its replay starts.
  std::vector<char*> args{argv[0]};
  for (std::string& a : gRelaunch) args.push_back(a.data());
  args.push_back(nullptr);
  std::fflush(nullptr);
  ::execv("/proc/self/exe", args.data());
  ::execvp(argv[0], args.data());  // where there is no /proc
  std::fprintf(stderr, "korvane: cannot start the daily challenge: %s\n", std::strerror(errno));
  return 1;
}
