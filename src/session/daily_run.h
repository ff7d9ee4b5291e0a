#pragma once
// The daily challenge as the game plays it. A challenge run is the first run of a game started
// afresh for it (`--daily`, or the menu's challenge button, which starts the game again with
// it): the scene goes straight into the run, with the day's seed, no offline reward and no
// revive, so that every player meets the same field and has one life. What the service says of
// the run sent last, and the day's best and rank, are kept here for the game-over screen and
// the menu's entry; both survive scene loads.
#include <cstdint>
#include <optional>
#include <string>

#include "services/game_service.h"
#include "session/daily_challenge.h"

namespace korvane {

// Where a challenge run's replay is kept in the data directory (the last run's only).
inline constexpr const char* kDailyRunFile = "daily_run.krec";

class DailyRun {
 public:
  // The challenge this game's first run plays; none in normal play. Set by the runner before
  // the scene loads, cleared when that run's game-over screen is left.
  static inline std::optional<ChallengeDay> playing;
  // The menu's button asked for today's challenge: the runner ends this game and starts a fresh
  // one into it.
  static inline bool launchRequested = false;
  // The run sent last and what became of it; none before a run was sent.
  static inline std::optional<RunStatus> status;
  // The player's standing on today's board as last loaded (menu entry); none when unknown.
  static inline std::optional<int64_t> todayBest, todayRank;

  static bool Playing() { return playing.has_value(); }
  // The board of the challenge being played, else "".
  static std::string Board();
  // Sends the finished challenge run (its replay file's bytes) when a player is signed in;
  // false, with nothing sent, otherwise.
  static bool Submit(int64_t score, std::string replay);
  // The run could not be sent (its replay was not written whole): the game-over screen says so.
  static void NotSent(std::string reason);
  // Loads the signed-in player's best and rank on today's board for the menu's entry.
  static void LoadToday();
  // Changes whenever the status or today's standing does, so that their texts are written
  // only then.
  static inline int version = 0;
  // In the player's language. The menu entry's: "VERIFYING..." while the run sent last is being
  // checked, else today's best and rank, else nothing.
  static std::string MenuLine();
  // The challenge's game-over screen: "VERIFYING...", the rank, the refusal, or how to be ranked.
  static std::string GameOverLine();
  // The leaving of the challenge's game-over screen: the game plays normally from there.
  static void Leave();
  static void ResetStatics();
};

}  // namespace korvane
