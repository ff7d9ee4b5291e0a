#pragma once
// The starts of the game one process plays in turn. A process usually plays one; the
// leaderboard's watch button makes the player's session, the watched run in a data directory of
// its own, and the player's session again; the menu's challenge button makes the player's
// session, then the challenge. Each is built anew as at a start of the process (a new engine,
// the random source seeded, every class-wide value reset), so that a replay recorded from it
// plays the same on a fresh data directory. main.cpp reads the command line, claims the data
// directory, and reports on the last start.
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_kind.h"
#include "app/replay.h"
#include "app/run_meter.h"
#include "app/run_timeline.h"
#include "app/state_hash.h"
#include "app/watch.h"
#include "platform/core/engine.h"
#include "platform/render/renderer.h"
#include "platform/runtime/data_directory.h"
#include "platform/runtime/headless_runner.h"
#include "platform/window/window.h"
#include "platform/window/window_runner.h"
#include "session/daily_challenge.h"

namespace korvane {

// One start of the game: the player's session, a replay, a watched run or the day's challenge
// from the menu.
struct Start {
  std::optional<Replay> replay;  // played in place of live input
  uint64_t seed = 0;
  std::vector<std::string> overrides;
  std::string ads;
  std::optional<ChallengeDay> challenge;  // a challenge run: one life, sent to its board at its end
  std::filesystem::path recordTo;
  std::string page;             // opened over the menu once the scene is up
  bool challengeBoard = false;  // the leaderboard page opens on today's challenge
  std::string watchedPlayer;    // a watched run: the banner's name
  std::string watchedBoard;
  // Plays to its end whatever the command line's limits (a watched run, a challenge started from
  // the menu); they count again for the start after it.
  bool toItsEnd = false;
};

// The random seed of a start when none is given: a recording names it.
uint64_t FreshSeed();

// The replay's verdict, one line: false when the game went another way than the recording.
bool ReportReplay(const ReplayPlayer& player, uint64_t hash, bool forced);

// What every start plays on: the command line, the window (none headless), the player's data
// directory and the process's stop signal.
struct StartSetting {
  const CommandLine& cl;
  Window* window = nullptr;
  Renderer* windowRenderer = nullptr;
  std::filesystem::path playersDir;
  std::string dataDigest;
  std::string playersAds;  // the player's rewarded videos
  const volatile std::sig_atomic_t& stop;
  std::function<void()> setScreen;  // the screen of every start: the window's, else the command line's
};

// Plays the starts; the last one's engine and what measured it stay for the run's figures until
// EndStart.
struct GameStarts {
  explicit GameStarts(StartSetting s);

  // Plays `first`, then each start that follows it, until the game is quit, its limits end it,
  // a challenge's run ends it headless, or the stop signal comes. False, with the reason, when a
  // start cannot be built (its tuning, its recording).
  bool Play(Start first, std::string& failure);
  // The start ends: its recording closed, its answers delivered, its scene and engine gone, its
  // profile on disk.
  void EndStart();

  StartSetting setting;
  Start start;  // the one playing, then the last one
  long long framesRun = 0;  // the process's, every start's
  double firstFrameMs = 0;
  bool recorded = true;  // every recording was written whole
  // The challenge run reached its game over (its recording ends there and is sent), or was left
  // before it.
  bool challengeOver = false;
  // A watched run's own data directory, with the profile it was recorded with: it spends nothing
  // of the player's. Declared before the engine, as the player's.
  std::unique_ptr<DataDirectory> watchDir;
  // Answers the leaderboard's watch button; it outlives every start's answers.
  WatchDesk desk;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<WindowRunner> windowRunner;
  std::unique_ptr<HeadlessRunner> runner;
  std::unique_ptr<ReplayRecorder> recorder;
  std::unique_ptr<ReplayPlayer> player;
  std::unique_ptr<FrameClassifier> kinds;
  std::unique_ptr<RunMeter> meter;
  std::unique_ptr<RunTimeline> timeline;
  std::unique_ptr<StateHash> hash;

 private:
  std::string recordedTo;
  bool watchOffered = false;
  bool watchOver = false;
  const Start* playing = nullptr;
};

}  // namespace korvane
