#pragma once
// Watching a leaderboard's run in the game. A row's button asks (WatchLink); the desk downloads
// the run's replay through the game service, bounded by the replay's cap, reads it with the
// reader every replay file meets, and keeps it for the runner when this game can play it
// exactly: its version and its data digest must be the game's own (no --force here). The runner
// then plays it in place of the player's session (app/game_start.h). A run that cannot be watched is
// refused with a line the page shows, and the game goes on.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/replay_file.h"

namespace korvane {

// What the page shows, in English: the keys of their translations.
inline constexpr const char* kWatchCannotDownload = "Could not download the run. Try again later.";
inline constexpr const char* kWatchTooLarge = "The run's replay is too large to play";
inline constexpr const char* kWatchDamaged = "The run's replay is damaged";
inline constexpr const char* kWatchOtherGame = "The run was played on another version of the game";

struct WatchedRun {
  Replay replay;
  std::string playerName;  // the banner's
  std::string board;       // the leaderboard opens on it again afterwards; empty: the all-time one
};

using WatchRefused = std::function<void(const std::string& shown)>;

// The watch's own start: the run's profile files written into `dir` (a fresh data directory),
// and every class-wide value back to a start's on it, with the local leaderboard of that
// directory, which reaches nothing of the player's. The player's profile must be saved and
// its engine gone first. False, with the reason, when the profile cannot be written.
bool EnterWatch(const Replay& replay, const std::filesystem::path& dir, std::string& error);
// Every class-wide value back to a start's on the data directory `dir` (the player's own, after
// a watch or before the day's challenge). The last start's engine must be gone and its saves
// flushed first.
void ResetForStart(const std::filesystem::path& dir);

class WatchDesk {
 public:
  // Answers WatchLink::watch while it lives.
  WatchDesk(std::string version, std::string dataDigest);
  ~WatchDesk();
  WatchDesk(const WatchDesk&) = delete;
  WatchDesk& operator=(const WatchDesk&) = delete;

  // A replay read from the network or a file: kept when it can be watched; otherwise one line
  // in the log and `refused` with what the page shows.
  void Offer(ReplayRead read, std::string playerName, std::string board, const WatchRefused& refused);
  // The run to watch, once.
  std::optional<WatchedRun> Take();

 private:
  std::string version_, dataDigest_;
  std::optional<WatchedRun> pending_;
};

}  // namespace korvane
