#include "app/game_start.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <utility>

#include "app/bot.h"
#include "app/process_clock.h"
#include "foundation/tuning_file.h"
#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/heap_counter.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "scene/back_navigation.h"
#include "scene/house_video.h"
#include "scene/main_scene.h"
#include "scene/watch_banner.h"
#include "services/ad_layer.h"
#include "services/game_services.h"
#include "services/scripted_ad_provider.h"
#include "session/daily_run.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "session/score_manager.h"
#include "ui/sign_in_view.h"

namespace korvane {

namespace {

// Opens a page over the menu once the scene is up; false until then.
bool OpenPage(const std::string& page, bool challengeBoard) {
  MainLoop* loop = MainLoop::Instance();
  OptionsUI* options = loop ? loop->OptionsPage.Get() : nullptr;
  if (!options) return false;
  loop->showOptionPage();
  options->showChallengeBoard = challengeBoard;
  if (page == "leaderboard") options->OnClickLeaderboard();
  return true;
}

// The end of a challenge run, at its game over: the recording ends there, and the replay goes
// to the challenge's board. False when the recording could not be written whole.
bool FinishChallengeRun(ReplayRecorder& recorder, const std::filesystem::path& file, uint64_t hash) {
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

bool Failed(std::string& failure, std::string why) {
  failure = std::move(why);
  return false;
}

}  // namespace

uint64_t FreshSeed() { return (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}(); }

bool ReportReplay(const ReplayPlayer& player, uint64_t hash, bool forced) {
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

GameStarts::GameStarts(StartSetting s)
    : setting(std::move(s)), desk(AppInfo::Version(), setting.dataDigest), watchOffered(setting.cl.watch.empty()) {}

void GameStarts::EndStart() {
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
}

bool GameStarts::Play(Start first, std::string& failure) {
  const CommandLine& cl = setting.cl;
  Window* window = setting.window;
  Renderer* windowRenderer = setting.windowRenderer;
  const std::string& dataDigest = setting.dataDigest;
  const std::string& playersAds = setting.playersAds;
  const std::function<void()>& setScreen = setting.setScreen;
  start = std::move(first);
  auto setAds = [](const std::string& ads) {
    if (auto scripted = ParseScriptedAds(ads)) AdLayer::SetProvider(std::make_unique<ScriptedAdProvider>(*scripted));
    else AdLayer::SetProvider(std::make_unique<HouseVideo>());
  };
  // The back key walks back a step (closes, pauses, asks) rather than quitting at once; while a
  // run is watched it ends the watch.
  auto back = [&] {
    if (playing && !playing->watchedPlayer.empty()) watchOver = true;
    else if (BackNavigation* b = BackNavigation::Instance()) b->Back();
  };
  Window::SetEscapeHandler(back);
  struct ForgetTheBackKey {
    ~ForgetTheBackKey() { Window::SetEscapeHandler({}); }
  } forgetBack;

  // A replay runs its recorded frames at their recorded times, as fast as it can headless unless
  // --speed paces it, at real time in a window.
  const double speed = cl.speed.value_or(window ? 1.0 : 0.0);
  auto clock = std::chrono::steady_clock::now;
  std::string dirError;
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
      return Failed(failure, e.what());
    }
    for (const std::string& unmatched : TuningFile::UnmatchedOverrides())
      return Failed(failure, "--set " + unmatched + ": no data file has the record '" +
                                 unmatched.substr(0, unmatched.find('.')) + "'");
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
      if (!recorder->Start(start.recordTo, header, AppInfo::PersistentDataPath(), error)) return Failed(failure, "--record: " + error);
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
      while (!setting.stop) {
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
      return Failed(failure, e.what());
    }
    if (quit || setting.stop) break;
    Start next;
    if (watch) {
      // The player's profile reaches its file before the watch begins: a kill while watching
      // loses nothing of it.
      PlayerDataManager::SavePlayerData();
      EndStart();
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
      EndStart();
      std::printf("korvane: the day's challenge starts from the menu\n");
      std::fflush(stdout);
      const ChallengeDay day = TodayUtc();
      next.challenge = day;
      next.seed = ChallengeSeed(day, dataDigest);
      next.recordTo = !cl.record.empty() ? std::filesystem::path(cl.record) : setting.playersDir / kDailyRunFile;
      // Headless the game ends with the run; a window plays on after it, so its limits count.
      next.toItsEnd = !window;
    } else if (!watching) {
      break;
    } else {
      // The watched run's verdict, as a replay's, then the player's session again.
      ReportReplay(*player, hash->value(), false);
      EndStart();
    }
    watchDir.reset();
    ResetForStart(setting.playersDir);
    if (!cl.leaderboard.empty()) GameServices::Choose(cl.leaderboard);
    SignInView::ScriptedName = cl.playerName;
    setScreen();
    next.ads = playersAds;
    if (!next.challenge) {
      // The player's session again, on the leaderboard the watch was asked from.
      next.seed = cl.seed ? *cl.seed : FreshSeed();
      next.overrides = cl.tuningOverrides;
      if (window) next.recordTo = setting.playersDir / "last_run.krec";
      next.page = "leaderboard";
      next.challengeBoard = ChallengeDayOfBoard(start.watchedBoard).has_value();
    }
    start = std::move(next);
  }
  playing = nullptr;
  return true;
}

}  // namespace korvane
