// Korvane's entry point: reads the command line, builds the engine and the scene "main",
// and runs it in a window or headless.
#include <unistd.h>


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
#include "app/watch.h"
#include "app/state_hash.h"
#include "foundation/tuning_file.h"
#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/engine.h"
#include "platform/core/heap_counter.h"
#include "platform/core/log.h"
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
#include "scene/watch_banner.h"
#include "session/main_loop.h"
#include "session/daily_challenge.h"
#include "session/options_ui.h"
#include "session/score_manager.h"
#include "ui/sign_in_view.h"
#include "services/ad_layer.h"
#include "services/game_services.h"
#include "services/scripted_ad_provider.h"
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

// Opens a page over the menu once the scene is up; false until then.
bool OpenPage(const std::string& page, bool challengeBoard) {
  using namespace korvane;
  MainLoop* loop = MainLoop::Instance();
  OptionsUI* options = loop ? loop->OptionsPage.Get() : nullptr;
  if (!options) return false;
  loop->showOptionPage();
  options->showChallengeBoard = challengeBoard;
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
  // Stopped before its end (a watch left early, a signal), it matched only up to there.
  if (player.replay().endHash && player.done())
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

// The random seed of a start when none is given: a recording names it.
uint64_t FreshSeed() { return (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}(); }

// One start of the game: the player's session, a replay, or a watched run. The process plays
// one, or, when the leaderboard's watch button asks, the player's session, the watched run in a
// data directory of its own, and the player's session again, each built anew as at a start.
struct Start {
  std::optional<korvane::Replay> replay;  // played in place of live input
  uint64_t seed = 0;
  std::vector<std::string> overrides;
  std::string ads;
  std::optional<korvane::ChallengeDay> challenge;  // a challenge run: one life, sent to its board at its end
  std::filesystem::path recordTo;
  std::string page;             // opened over the menu once the scene is up
  bool challengeBoard = false;  // the leaderboard page opens on today's challenge
  std::string watchedPlayer;    // a watched run: the banner's name
  std::string watchedBoard;
  // Plays to its end whatever the command line's limits (a watched run, a challenge started from
  // the menu); they count again for the start after it.
  bool toItsEnd = false;
};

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
  // A watched run's own data directory, with the profile it was recorded with: it spends nothing
  // of the player's. Declared before the engine, as the player's.
  std::unique_ptr<DataDirectory> watchDir;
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
  auto setAds = [](const std::string& ads) {
    if (auto scripted = ParseScriptedAds(ads)) AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(*scripted));
    else AdLayer::SetProvider(std::make_unique<HouseVideo>());
  };
  // The back key walks back a step (closes, pauses, asks) rather than quitting at once; while a
  // run is watched it ends the watch.
  bool watchOver = false;
  const Start* playing = nullptr;
  auto back = [&] {
    if (playing && !playing->watchedPlayer.empty()) watchOver = true;
    else if (BackNavigation* b = BackNavigation::Instance()) b->Back();
  };
  Window::SetEscapeHandler(back);
  struct ForgetTheBackKey {
    ~ForgetTheBackKey() { Window::SetEscapeHandler({}); }
  } forgetBack;

  AudioRun audio;
  if (std::string why; !audio.Start(window != nullptr, cl.audioOut, why)) return Fail(why);
  WatchDesk desk(AppInfo::Version(), dataDigest);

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

  // A replay runs its recorded frames at their recorded times, as fast as it can headless unless
  // --speed paces it, at real time in a window.
  const double speed = cl.speed.value_or(window ? 1.0 : 0.0);
  auto clock = std::chrono::steady_clock::now;
  auto runStart = clock();
  if (!window) {
    // Ctrl-C or a kill ends a headless run as its limit would: figures, report, clean-up.
    std::signal(SIGINT, [](int sig) { gStopSignal = sig; });
    std::signal(SIGTERM, [](int sig) { gStopSignal = sig; });
  }
  long long framesRun = 0;
  double firstFrameMs = 0;
  bool recorded = true;
  bool watchOffered = cl.watch.empty();
  // The challenge run reached its game over (its recording ends there and is sent), or was left
  // before it.
  bool challengeOver = false;
  // The current start's engine and what measures and drives it; the last start's outlive the
  // loop for the figures.
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowRunner> windowRunner;
  std::unique_ptr<HeadlessRunner> runner;
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<ReplayPlayer> player;
  std::unique_ptr<FrameClassifier> kinds;
  std::unique_ptr<RunMeter> meter;
  std::unique_ptr<RunTimeline> timeline;
  std::unique_ptr<StateHash> hash;
  std::string recordedTo;
  // The start ends: its recording closed, its answers delivered, its scene and engine gone, its
  // profile on disk.
  auto endStart = [&] {
    if (!recorder->Finish(hash->value())) {
      std::fprintf(stderr, "korvane: %s the replay '%s' to its end; it plays up to the last frame written\n",
                   recorder->full() ? "the size cap of a replay stopped" : "cannot write", recordedTo.c_str());
      recorded = false;
    }
    GameServices::Finish();
    engine->Quit();
    AdLayer::SetProvider(nullptr);  // its video, if one plays, goes with the engine
    timeline.reset();
    kinds.reset();
    windowRunner.reset();
    runner.reset();
    player.reset();
    recorder.reset();
    engine.reset();
    PlayerDataManager::FlushSaves();
  };

  bool dailyPressed = !cl.dailyAt;
  for (;;) {
    playing = &start;
    const bool watching = !start.watchedPlayer.empty();
    challengeOver = false;
    Random::Seed(start.seed);
    setAds(start.ads);
    engine = std::make_unique<Engine>();
    AttachEngineLayers(*engine);  // tweens, physics, input and the UI event system
    try {
      TuningFile::SetOverrides(start.overrides);
      RegisterMainScene(*engine);
    } catch (const TuningError& e) {
      return Fail(e.what());
    }
    for (const std::string& unmatched : TuningFile::UnmatchedOverrides())
      return Fail("--set " + unmatched + ": no data file has the record '" + unmatched.substr(0, unmatched.find('.')) + "'");
    if (cl.openShop && framesRun == 0) MainLoop::LoadShopOnOpen = true;  // as the menu's badge does
    DailyRun::playing = start.challenge;
    engine->LoadScene("main");

    recorder = std::make_unique<ReplayRecorder>();
    recordedTo = start.recordTo.string();
    if (start.replay) {
      player = std::make_unique<ReplayPlayer>(std::move(*start.replay));
      start.replay.reset();
    } else if (!start.recordTo.empty()) {
      ReplayHeader header{AppInfo::Version(), dataDigest, start.seed, window ? 0 : cl.frameRate.value_or(60),
                          AppInfo::ScreenWidth(), AppInfo::ScreenHeight(), 60, start.overrides, start.ads,
                          start.challenge ? start.challenge->Text() : ""};
      std::string error;
      if (!recorder->Start(start.recordTo, header, AppInfo::PersistentDataPath(), error)) return Fail("--record: " + error);
    }
    // A watched run: the banner names the player, and a tap of the watcher's own on its BACK
    // button ends the watch (the run itself sees only its recorded pointer).
    WatchBanner* banner = watching ? BuildWatchBanner(start.watchedPlayer) : nullptr;
    Ref<WatchBanner> bannerRef = banner;
    bool liveDown = false;
    if (player && watching)
      player->SetLivePointer([&, bannerRef](const PointerSample& live) {
        const bool pressed = live.down && !liveDown;
        liveDown = live.down;
        if (pressed && bannerRef && bannerRef->HitsBack(live.position)) watchOver = true;
      });

    HeadlessOptions options;
    options.frameRate = cl.frameRate.value_or(options.frameRate);
    options.maxFrames = start.toItsEnd ? -1 : cl.frames;
    options.maxSeconds = start.toItsEnd ? -1 : cl.seconds;
    // Headless, a challenge plays to its game over (for at most an hour of game time).
    if (!window && options.maxFrames < 0 && options.maxSeconds < 0) options.maxSeconds = start.challenge ? 3600 : 30;
    runner = std::make_unique<HeadlessRunner>(*engine, options);
    runner->SetPointerFeed([](bool down, Vector2 at) { Input::SetPointer(down, at.x, at.y); });
    if (window)
      windowRunner = std::make_unique<WindowRunner>(*engine, *window, *windowRenderer,
                                                    WindowRunOptions{options.maxFrames, options.maxSeconds, cl.frameRate.value_or(0)});
    Bot bot;
    meter = std::make_unique<RunMeter>();
    timeline = std::make_unique<RunTimeline>();
    hash = std::make_unique<StateHash>();
    kinds = std::make_unique<FrameClassifier>(*engine);
    const auto startBegan = clock();
    double replaySeconds = 0;
    auto step = [&] {
      if (!player) return windowRunner ? windowRunner->Step() : runner->Step();
      const float dt = player->BeginFrame();
      if (speed > 0) {
        replaySeconds += dt;
        std::this_thread::sleep_until(startBegan + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(replaySeconds / speed)));
      }
      if (windowRunner) return windowRunner->Step(dt);
      engine->Frame(dt);
      return true;
    };

    bool pageOpened = start.page.empty();
    bool quit = false;
    std::optional<WatchedRun> watch;
    watchOver = false;
    try {
      while (!gStopSignal) {
        if (player && player->done()) break;
        const double startSeconds = Time::unscaledTimeAsDouble();
        const long long allocationsBefore = HeapCounter::ThisThreadAllocations();
        auto frameStart = clock();
        if (!step()) {
          quit = true;
          break;
        }
        if (++framesRun == 1) firstFrameMs = 1000 * SecondsSinceProcessStart();
        // The autoplayer takes the pointer after each frame, headless or in a window (attract
        // mode); never while a run is watched, which plays its own, nor after a challenge's one life.
        if (cl.bot && !watching && !challengeOver) bot.AfterFrame();
        // Scripted back presses land between frames, where a real key's handler runs.
        if (std::find(cl.backAtFrames.begin(), cl.backAtFrames.end(), framesRun) != cl.backAtFrames.end()) back();
        if (!pageOpened) pageOpened = OpenPage(start.page, start.challengeBoard);
        // --daily-at: the menu's challenge button, once the menu shows, as its click asks.
        if (!dailyPressed && framesRun >= *cl.dailyAt && MainLoop::CurrentState() == GameState::Menu)
          dailyPressed = DailyRun::launchRequested = true;
        // --watch offers its file as the leaderboard's button offers a download.
        if (!watchOffered) {
          watchOffered = true;
          desk.Offer(ReadReplay(cl.watch), std::filesystem::path(cl.watch).stem().string(), "", {});
        }
        double ms = std::chrono::duration<double, std::milli>(clock() - frameStart).count();
        // The figures' own work stays outside the frame's count.
        const long long allocations = HeapCounter::ThisThreadAllocations() - allocationsBefore;
        meter->AddFrame(ms, allocations, kinds->Classify(), startSeconds);
        hash->Fold();
        timeline->AfterFrame();
        recorder->EndFrame(hash->value());
        if (player) player->EndFrame(hash->value());
        if (start.challenge && !player && !challengeOver && MainLoop::CurrentState() == GameState::GameOver) {
          challengeOver = true;
          recorded = FinishChallengeRun(*recorder, start.recordTo, hash->value());
        } else if (start.challenge && !player && !challengeOver && !DailyRun::Playing()) {
          // Left for the menu halfway (the pause's HOME): no game over, nothing to send.
          challengeOver = true;
          recorded = recorder->Finish(hash->value());
        }
        // Headless, the game ends with the run, so that its figures and hash are the replay's.
        if (challengeOver && !window) break;
        // A replay plays what was recorded, up to the press; it starts nothing new.
        if (DailyRun::launchRequested && !player) break;
        if (watching && watchOver) break;
        if (!watching && (watch = desk.Take())) {
          // Its own directory first: without one the player plays on.
          if ((watchDir = DataDirectory::ClaimTemporary(dirError))) break;
          Log::Warning("the run cannot be watched: " + dirError);
          watch.reset();
        }
      }
    } catch (const TuningError& e) {  // the first frame builds the scene from data/
      return Fail(e.what());
    }
    if (quit || gStopSignal) break;
    Start next;
    if (watch) {
      // The player's profile reaches its file before the watch begins: a kill while watching
      // loses nothing of it.
      PlayerDataManager::SavePlayerData();
      endStart();
      if (std::string error; !EnterWatch(watch->replay, watchDir->path(), error)) {
        Log::Warning("the run cannot be watched: cannot restore its profile: " + error);
      } else {
        // Exactly as --replay plays it: the run's seed, tuning and videos, on this screen.
        std::printf("korvane: watching a run of the leaderboard\n");
        std::fflush(stdout);
        setScreen();
        next.seed = watch->replay.header.seed;
        next.overrides = watch->replay.header.overrides;
        next.ads = watch->replay.header.ads;
        // A challenge run plays with the challenge's rules, as --replay plays it.
        if (!watch->replay.header.challenge.empty()) next.challenge = ParseChallengeDay(watch->replay.header.challenge);
        next.watchedPlayer = watch->playerName.empty() ? "?" : watch->playerName;
        next.watchedBoard = watch->board;
        next.replay = std::move(watch->replay);
        next.toItsEnd = true;
        start = std::move(next);
        continue;
      }
    } else if (DailyRun::launchRequested && !player) {
      // Today's challenge is a fresh start of the game on the player's directory, with the
      // profile as it is now: the session ends as at quit, and the challenge's replay begins
      // where its start does, so that it plays the same on a fresh directory.
      PlayerDataManager::SavePlayerData();
      endStart();
      std::printf("korvane: the day's challenge starts from the menu\n");
      std::fflush(stdout);
      const ChallengeDay day = TodayUtc();
      next.challenge = day;
      next.seed = ChallengeSeed(day, dataDigest);
      next.recordTo = !cl.record.empty() ? std::filesystem::path(cl.record) : dataDir->path() / kDailyRunFile;
      next.toItsEnd = true;
    } else if (!watching) {
      break;
    } else {
      // The watched run's verdict, as a replay's, then the player's session again.
      ReportReplay(*player, hash->value(), false);
      endStart();
    }
    watchDir.reset();
    ResetForStart(dataDir->path());
    if (!cl.leaderboard.empty()) GameServices::Choose(cl.leaderboard);
    SignInView::ScriptedName = cl.playerName;
    setScreen();
    next.ads = playersAds;
    if (!next.challenge) {
      // The player's session again, on the leaderboard the watch was asked from.
      next.seed = cl.seed ? *cl.seed : FreshSeed();
      next.overrides = cl.tuningOverrides;
      if (window) next.recordTo = dataDir->path() / "last_run.krec";
      next.page = "leaderboard";
      next.challengeBoard = ChallengeDayOfBoard(start.watchedBoard).has_value();
    }
    start = std::move(next);
  }
  playing = nullptr;
  // ... once the service has answered (the client gives up in time).
  while (challengeOver && !window && !gStopSignal && DailyRun::status && !DailyRun::status->settled) {
    GameServices::Current().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  RunFigures figures;
  meter->Fill(figures);
  figures.stateHash = hash->value();
  figures.wallSeconds = std::chrono::duration<double>(clock() - runStart).count();
  figures.firstFrameMs = firstFrameMs;
  figures.gameSeconds = Time::timeAsDouble();
  CollectGameFigures(figures);
  timeline->Fill(figures);
  FillChallengeFigures(figures, start.challenge);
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
  std::unique_ptr<ReplayPlayer> played = std::move(player);
  endStart();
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
  if (played && !ReportReplay(*played, hash->value(), cl.force)) return 1;
  return shotWritten && recorded && layersRead ? 0 : 1;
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
