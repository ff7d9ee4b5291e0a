#pragma once
// The game service behind sign-in and the leaderboard. Two kinds serve: the local one (scores in
// a SQLite file of the data directory; signing in is choosing a player name) and the client of
// the korvane-leaderboard service. Every operation answers later, on the main thread, from
// `Poll`: nothing waits for a disk or a network inside a frame, and an answer never arrives in
// the middle of another part's work.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

struct ServiceResult {
  bool ok = false;
  std::string error;  // on failure, the full message; never holds a secret
  // A sign-in without a name failed because no player was ever chosen: the game asks for one.
  bool needsName = false;
};

struct LeaderboardEntry {
  int64_t rank = 0;
  std::string name;
  int64_t score = 0;
};

struct LeaderboardPage {
  std::vector<LeaderboardEntry> top;  // best first
  std::string playerName;
  std::optional<int64_t> ownRank, ownBest;  // none before the player's first score on the board
};

// What became of a run sent with its replay to a challenge board.
struct RunStatus {
  enum class State {
    Pending,     // sent; the service has not finished checking it
    Verified,    // replayed by the service and ranked: best and rank
    Refused,     // the service refused it (or its upload): reason
    Unverified,  // ranked by a service that cannot replay runs (the local one): best and rank
    Failed,      // not sent, or no answer: reason
  };
  State state = State::Pending;
  int64_t best = 0, rank = 0;
  std::string reason;  // never holds a secret
  bool settled = false;  // the last word: no more updates come (a pending run that timed out too)
};

class GameService {
 public:
  using Done = std::function<void(const ServiceResult&)>;
  using PageDone = std::function<void(const ServiceResult&, const LeaderboardPage&)>;
  // Called at each change of the run's status, the last time with `settled` set.
  using RunDone = std::function<void(const RunStatus&)>;

  virtual ~GameService() = default;

  // "local", or the server's address.
  virtual std::string Describe() const = 0;
  virtual bool IsSignedIn() const = 0;
  // The signed-in player's name; empty while signed out.
  virtual std::string PlayerName() const = 0;

  // Signs in as `name` (checked with CheckPlayerName), or, when empty, as the player chosen
  // before on this data directory (`needsName` when there is none).
  virtual void SignIn(std::string name, Done done) = 0;
  // Needs a signed-in player; otherwise fails.
  virtual void SubmitScore(std::string board, int64_t score, int64_t context, Done done) = 0;
  // Sends a challenge run: its claimed score and its replay file's bytes. Needs a signed-in
  // player. The network client polls the run's status until the service has replayed it.
  virtual void SubmitRun(std::string board, int64_t score, std::string replay, RunDone done) = 0;
  // The best `limit` players of the board and the player's own rank and best.
  virtual void LoadLeaderboard(std::string board, int limit, PageDone done) = 0;

  // Runs the callbacks of the answers that have come in. Main thread, once a frame.
  virtual void Poll() = 0;
  // Waits for every request made so far to be answered, then polls (tests).
  virtual void Drain() = 0;
  // As Drain, for at most `limit` (the end of a run): false when a request was left unanswered.
  virtual bool DrainFor(std::chrono::milliseconds limit) {
    (void)limit;
    Drain();
    return true;
  }
};

}  // namespace korvane
