#pragma once
// Watching a leaderboard's run: the leaderboard page asks for it, and the runner (app/), which
// owns the engine, the data directory and the replays, downloads the run's replay, checks it and
// plays it in place of the player's session. Unset (the session's own tests), nothing is watched.
#include <functional>
#include <string>

namespace korvane::WatchLink {

struct Request {
  std::string board;     // the challenge board the run is on
  std::string playerId;  // whose best run
  std::string playerName;
  // Called, on the main thread, with the English text (a key of the translations) that says why
  // the run cannot be watched; not called when it plays.
  std::function<void(const std::string& why)> refused;
};

// Set once by the runner; a class-wide value that outlives scene loads and restarts.
inline std::function<void(Request)> watch;

}  // namespace korvane::WatchLink
