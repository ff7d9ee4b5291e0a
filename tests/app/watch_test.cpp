// Watching a leaderboard's run: its download meets the checks of every replay file, a run that
// cannot be played is refused with a line the page shows, a watched run plays to its recorded
// end in a data directory of its own, and the banner's BACK takes the watcher's tap alone.
#include "app/watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/bot.h"
#include "app/headless_game_fixture.h"
#include "app/replay.h"
#include "app/state_hash.h"
#include "persistence/player_data_manager.h"
#include "platform/core/app_info.h"
#include "platform/core/atomic_file.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/render/sprite_library.h"
#include "platform/runtime/data_directory.h"
#include "platform/runtime/headless_runner.h"
#include "platform/ui/event_system.h"
#include "scene/main_scene.h"
#include "scene/watch_banner.h"
#include "services/game_services.h"
#include "services/network_game_service.h"
#include "session/daily_challenge.h"
#include "session/main_loop.h"
#include "session/options_ui.h"
#include "session/watch_link.h"
#include "support/fake_http_server.h"
#include "support/temp_data_dir.h"
#include "ui/sign_in_view.h"

namespace korvane {
namespace {

// One id serves as the player asked for, as the player the fake service creates and as the id in
// its leaderboard row. The request paths are compared against it, so all of them have to agree.
constexpr const char* kAdaId = "0123456789abcdef0123456789abcdef";

std::string FileBytes(const std::filesystem::path& file) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(file, bytes)) << file;
  return bytes;
}

// `korvane --headless --bot --seed S --frames N --record FILE`, recorded with `digest` as the
// data's; the file's bytes.
std::string RecordedRun(uint64_t seed, long long frames, const std::string& digest) {
  // The recording lies in this game's own data directory, so the bytes are read into the returned
  // string while the game is still alive.
  test::HeadlessGame game(seed);
  const std::filesystem::path file = game.data.dir / "run.krec";
  ReplayRecorder recorder;
  std::string error;
  // A watch takes its seed and screen size back from this header, so they have to be the ones the
  // run is really played with. The digest alone is the caller's choice, which lets a test record a
  // run that claims other data.
  const ReplayHeader header{AppInfo::Version(), digest, seed, 60, 540, 960, 60, {}, "unavailable", ""};
  EXPECT_TRUE(recorder.Start(file, header, game.data.dir, error)) << error;
  HeadlessRunner runner(game.engine, {60, frames, -1});
  Bot bot;
  StateHash hash;
  // The order matters: the bot acts first, the state is folded next, and only then is the frame
  // closed with that hash. Playback folds and compares once a frame at the same point.
  runner.SetAfterFrame([&] {
    bot.AfterFrame();
    hash.Fold();
    recorder.EndFrame(hash.value());
    return true;
  });
  runner.Run();
  // The last hash becomes the replay's endHash, which the tests below hold a played or downloaded
  // run against.
  recorder.Finish(hash.value());
  return FileBytes(file);
}

// What a press of a row's button comes to: the run kept for the runner, or the line shown.
struct Outcome {
  // Empty when the run was refused.
  std::optional<WatchedRun> run;
  // Stays empty when the run plays, as the callback that fills it is called with a refusal's
  // reason.
  std::string shown;
};

// Asks `server` for Ada's run and returns what came of it. Drain sits between the request and
// Take, so the answer has been handed over, as a run on the desk or as a line in `shown`, before
// either is read.
Outcome WatchFrom(const std::string& server, WatchDesk& desk) {
  GameServices::Use(std::make_unique<NetworkGameService>(server, AppInfo::PersistentDataPath() / kLeaderboardTokenFile));
  Outcome out;
  WatchLink::watch({"daily-2027-01-02", kAdaId, "Ada", [&out](const std::string& why) { out.shown = why; }});
  GameServices::Current().Drain();
  out.run = desk.Take();
  return out;
}

class WatchTest : public test::TempDataDirTest {
 protected:
  // Digest of the data this build plays with. The desks below get the same one, so a run recorded
  // with it matches and a run with another digest does not.
  const std::string digest_ = DataDigest(DefaultDataDir());
};

TEST_F(WatchTest, ADownloadedRunIsCheckedAsAReplayFileAndRefusedWithItsReason) {
  const std::string good = RecordedRun(3, 120, digest_);
  std::string damaged = good;
  // Flips a single bit in the middle. The length stays the same, so only a check of the contents
  // can notice it.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x01);
  struct Case {
    const char* what;
    std::string body;
    int status;
    const char* shown;  // empty: it plays
  };
  // Each case goes wrong in one way, and the line shown tells which. The run with other data is a
  // well-formed replay whose digest, 64 times 'a', differs from the desk's. The body past the cap
  // is one byte too long and no replay either, yet it has to read as too large, not as damaged.
  const Case cases[] = {
      {"a proven run", good, 200, ""},
      {"one byte changed", damaged, 200, kWatchDamaged},
      {"no replay at all", "<html>hello</html>", 200, kWatchDamaged},
      {"cut before its first frame", good.substr(0, 40), 200, kWatchDamaged},
      {"recorded with other data", RecordedRun(3, 30, std::string(64, 'a')), 200, kWatchOtherGame},
      {"past the replay's cap", std::string(kMaxReplayBytes + 1, 'K'), 200, kWatchTooLarge},
      {"none on the service", R"({"error": "no verified run"})", 404, kWatchCannotDownload},
  };
  // One desk serves all cases, so a run left behind by one of them would turn up in the next.
  WatchDesk desk(AppInfo::Version(), digest_);
  for (const Case& c : cases) {
    // A fresh capture for each case, so that a reason logged for an earlier one cannot satisfy the
    // check below.
    LogCapture log;
    test::FakeHttpServer server([&c](const httplib::Request& req, httplib::Response& res) {
      EXPECT_EQ(req.path, std::string("/v1/leaderboards/daily-2027-01-02/replays/") + kAdaId);
      res.status = c.status;
      res.set_content(c.body, "application/x-korvane-replay");
    });
    Outcome out = WatchFrom(server.url(), desk);
    EXPECT_EQ(out.shown, c.shown) << c.what;
    EXPECT_EQ(out.run.has_value(), std::string(c.shown).empty()) << c.what;
    if (out.run) {
      EXPECT_EQ(out.run->playerName, "Ada");
      EXPECT_EQ(out.run->board, "daily-2027-01-02");
      EXPECT_TRUE(out.run->replay.endHash.has_value());
    } else {
      EXPECT_TRUE(log.Contains("cannot be watched")) << c.what << ": the reason is logged";
    }
  }
  EXPECT_FALSE(desk.Take()) << "a run is taken once";
  // The service in use is shared by the whole process and still points at a server that has gone,
  // so it is put back before another test runs.
  GameServices::Reset();
}

// The whole way from the page: signed in to a service on the loopback, the challenge's tab
// shows the run, its button downloads it, and the runner gets it to play.
TEST_F(WatchTest, TheRowsButtonBringsTheRunFromTheServiceToTheRunner) {
  const std::string run = RecordedRun(3, 120, digest_);
  const std::string board = ChallengeBoard(TodayUtc());
  std::vector<std::string> asked;
  // The handler runs on the server's thread while the test reads the list on its own, so both take
  // this lock.
  std::mutex askedMutex;
  test::FakeHttpServer server([&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(askedMutex);
      asked.push_back(req.path);
    }
    const std::string prefix = "/v1/leaderboards/" + board;
    res.status = 200;
    if (req.path == "/v1/players") {
      res.status = 201;
      res.set_content(std::string(R"({"player_id": ")") + kAdaId + R"(", "token": "t"})", "application/json");
    } else if (req.path == prefix + "/replays/" + kAdaId) {
      res.set_content(run, "application/x-korvane-replay");
    } else if (req.path.rfind(prefix + "/top", 0) == 0 || req.path.rfind("/v1/leaderboards/main/top", 0) == 0) {
      // The row is called Bo while the player signs in as Ada, under the same id. The name checked
      // at the end can therefore only have come from the row.
      res.set_content(std::string(R"({"entries": [{"rank": 1, "name": "Bo", "score": 9, "player_id": ")") + kAdaId +
                          R"("}]})",
                      "application/json");
    } else {
      res.status = 404;
      res.set_content(R"({"error": "none"})", "application/json");
    }
  });
  test::HeadlessGame game(1);
  GameServices::Use(std::make_unique<NetworkGameService>(server.url(), game.data.dir / kLeaderboardTokenFile));
  SignInView::ScriptedName = "Ada";
  // ScriptedName is static and would leak into later tests. A destructor clears it even when an
  // ASSERT leaves the test early.
  struct Unscript {
    ~Unscript() { SignInView::ScriptedName.clear(); }
  } unscript;
  WatchDesk desk(AppInfo::Version(), digest_);
  // Drains the service and draws a frame until `done` holds, for at most 600 frames, which is ten
  // seconds of game time. `done` is asked once more for the return value, so it has to give the
  // same answer when called again after succeeding.
  auto frameUntil = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 600 && !done(); ++i) {
      GameServices::Current().Drain();
      game.engine.Frame(1 / 60.0f);
    }
    return done();
  };
  game.engine.Frame(1 / 60.0f);
  MainLoop::Instance()->showOptionPage();
  OptionsUI& options = *MainLoop::Instance()->OptionsPage.Get();
  options.OnClickLeaderboard();
  LeaderboardView& view = *options.leaderboardView.Get();
  ASSERT_TRUE(frameUntil([&] { return view.IsPanelActive && view.RowsShown() == 1; }));
  view.challengeTab->onClick.Invoke();
  ASSERT_TRUE(frameUntil([&] { return view.WatchButtonsShown() == 1; }));
  view.watchButtons[0]->onClick.Invoke();
  std::optional<WatchedRun> watched;
  ASSERT_TRUE(frameUntil([&] {
    // Take hands a run out once. Without this guard the second call of the condition would replace
    // the run with nothing and the wait would fail.
    if (!watched) watched = desk.Take();
    return watched.has_value();
  }));
  EXPECT_EQ(watched->playerName, "Bo");
  EXPECT_EQ(watched->board, board);
  EXPECT_EQ(watched->replay.endHash, ReadReplayBytes(run, "run").replay->endHash);
  std::lock_guard lock(askedMutex);
  EXPECT_NE(std::find(asked.begin(), asked.end(), "/v1/leaderboards/" + board + "/replays/" + kAdaId), asked.end());
  GameServices::Reset();
}

// The watch plays in a data directory of its own with the run's profile: the player's save is
// the same file, byte for byte, afterwards, and the run plays to its recorded end.
TEST_F(WatchTest, AWatchedRunPlaysToItsEndAndLeavesThePlayersSaveAsItWas) {
  // A bot's run of 40 s with a death or two: its profile gains coins as it plays.
  ReplayRead read = ReadReplayBytes(RecordedRun(7, 40 * 60, digest_), "the run");
  ASSERT_TRUE(read.replay) << read.error;
  const Replay run = *read.replay;

  // The player's own session, with a profile of its own, saved.
  AppInfo::SetPersistentDataPath(dir_);
  {
    Engine engine;
    AttachEngineLayers(engine);
    RegisterMainScene(engine);
    engine.LoadScene("main");
    for (int i = 0; i < 10; ++i) engine.Frame(1 / 60.0f);
    // 1234 marks the player's own profile: the watch must not play with it, and it must still be
    // there when the save is loaded again.
    PlayerDataManager::playerData->money = 1234;
    PlayerDataManager::SavePlayerData();
    engine.Quit();
  }
  // Saves are flushed before the file is read, so the bytes kept for comparison are those of the
  // finished save.
  PlayerDataManager::FlushSaves();
  const std::filesystem::path save = dir_ / "Save" / "PlayerData.slash";
  const std::string before = FileBytes(save);
  ASSERT_FALSE(before.empty());

  std::string error;
  std::unique_ptr<DataDirectory> watchDir = DataDirectory::ClaimTemporary(error);
  ASSERT_TRUE(watchDir) << error;
  // From here the persistent data path is the temporary directory and the services are local, as
  // the next two checks confirm, so what the run saves lands away from the player's files.
  ASSERT_TRUE(EnterWatch(run, watchDir->path(), error)) << error;
  EXPECT_EQ(AppInfo::PersistentDataPath(), watchDir->path());
  EXPECT_EQ(GameServices::Current().Describe(), "local");
  {
    // Seed and screen size come from the recording and are set before the scene loads. Anything
    // drawn at random while it loads would otherwise differ from the recorded run.
    Random::Seed(run.header.seed);
    AppInfo::SetScreenSize(run.header.width, run.header.height);
    SpriteLibrary::Generate(run.header.width, run.header.height);
    Engine engine;
    AttachEngineLayers(engine);
    RegisterMainScene(engine);
    engine.LoadScene("main");
    Ref<WatchBanner> banner = BuildWatchBanner("Ada");
    ReplayPlayer player(run);
    // The watcher taps the field, then BACK: the taps reach the banner, never the run.
    int backTaps = 0;
    bool wasDown = false;
    // Counts presses, not frames held: the pointer stays down for ten frames at a time, and only
    // the change from up to down adds one.
    player.SetLivePointer([&](const PointerSample& live) {
      if (live.down && !wasDown && banner && banner->HitsBack(live.position)) ++backTaps;
      wasDown = live.down;
    });
    StateHash hash;
    for (long long frame = 0; !player.done(); ++frame) {
      // A press every 200 frames, held from 50 to 60, by turns on the field and on BACK: frames
      // 50, 450 and 850 tap the field, frames 250, 650 and 1050 tap BACK.
      if (frame % 200 == 50) Input::SetPointer(true, frame % 400 == 50 ? 270.0f : 460.0f, frame % 400 == 50 ? 300.0f : 48.0f);
      if (frame % 200 == 60) Input::SetPointer(false, 0, 0);
      engine.Frame(player.BeginFrame());
      hash.Fold();
      player.EndFrame(hash.value());
    }
    EXPECT_FALSE(player.divergence()) << player.divergence()->what;
    EXPECT_EQ(hash.value(), *run.endHash) << "the banner and the watcher's taps change nothing of the run";
    // For a run of 2400 frames, (2400 + 150) / 400 gives 6: the presses at 250, 650, 1050, 1450,
    // 1850 and 2250.
    EXPECT_EQ(backTaps, static_cast<int>(run.frames.size() + 150) / 400) << "each tap on BACK, none elsewhere";
    EXPECT_NE(PlayerDataManager::playerData->money, 1234) << "the run's own profile played";
    engine.Quit();
  }
  // The run's pending saves are written out while their directory is still claimed. Only after
  // that is it released and the game pointed back at the player's directory.
  PlayerDataManager::FlushSaves();
  EXPECT_TRUE(std::filesystem::exists(watchDir->path() / "Save" / "PlayerData.slash"));
  watchDir.reset();
  ResetForStart(dir_);

  // Compared before LoadPlayerData runs, so that nothing but the watch can account for a
  // difference.
  EXPECT_EQ(FileBytes(save), before) << "the player's save, byte for byte";
  PlayerDataManager::LoadPlayerData();
  ASSERT_TRUE(PlayerDataManager::playerData);
  EXPECT_EQ(PlayerDataManager::playerData->money, 1234);
}

// Asks the event system about the same three points before and after the banner is built.
// Comparing the two answers spares the test from knowing what interface lies under each point.
TEST_F(WatchTest, TheBannersBackTakesTheWatchersTapAndNoneOfTheRuns) {
  test::HeadlessGame game(1);
  game.engine.Frame(1 / 60.0f);
  // 540 × 960: half the reference canvas; BACK sits in the bottom right corner.
  const Vector2 back{460, 48}, title{150, 48}, field{270, 480};
  std::vector<bool> caught;
  for (Vector2 p : {back, title, field}) caught.push_back(EventSystem::Current().IsPointerOverUIElement(p));
  WatchBanner* banner = BuildWatchBanner("Ada");
  game.engine.Frame(1 / 60.0f);
  EXPECT_EQ(banner->title->text(), "WATCHING Ada");
  EXPECT_TRUE(banner->HitsBack(back));
  EXPECT_FALSE(banner->HitsBack(title));
  EXPECT_FALSE(banner->HitsBack(field));
  std::vector<bool> caughtUnder;
  for (Vector2 p : {back, title, field}) caughtUnder.push_back(EventSystem::Current().IsPointerOverUIElement(p));
  EXPECT_EQ(caughtUnder, caught) << "the banner catches none of the run's own taps";
  game.engine.LoadScene("main");
  game.engine.Frame(1 / 60.0f);
  EXPECT_TRUE(banner->HitsBack(back)) << "it outlives the run's scene loads";

}

}  // namespace
}  // namespace korvane
