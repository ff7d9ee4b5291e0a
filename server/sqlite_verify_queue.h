#pragma once
// The verification queue in the service's SQLite file: table `runs` (every run with its state,
// lease and verdict, and its replay while it is wanted) and `best_runs` (the run whose replay
// shows a player's best on a board). Several processes may open it at once: the service and
// any number of korvane-verify; SQLite's own locks keep a lease to one of them.
#include <mutex>

#include "server/sqlite_connection.h"
#include "server/verify_queue.h"

namespace korvane::leaderboard {

// After this many leases that ran out (a verifier that died or hung on the run each time) a run
// is refused instead of being given out again.
inline constexpr int kMaxLeases = 3;

class SqliteVerifyQueue final : public VerifyQueue {
 public:
  explicit SqliteVerifyQueue(const std::string& path);

  void Enqueue(const RunSubmission& run) override;
  std::optional<LeasedRun> Take(const std::string& worker, std::chrono::milliseconds lease) override;
  bool Report(const LeasedRun& leased, Verdict& verdict) override;
  size_t ReclaimExpired() override;
  std::vector<AcceptedRun> Accepted(size_t most) override;
  void Ranked(const AcceptedRun& run, const Standing& standing) override;
  std::optional<RunStatus> Status(const std::string& runId) override;
  std::optional<std::string> BestReplay(const std::string& board, const std::string& playerId) override;
  size_t Waiting() override;

 private:
  std::mutex mutex_;  // one connection, one call at a time
  SqliteConnection db_;
};

}  // namespace korvane::leaderboard
