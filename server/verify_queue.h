#pragma once
// The runs of challenge boards between their upload and their place on the board. A run is
// stored with its replay as pending; a verifier (korvane-verify, or the service's own) takes it
// under a lease, plays it and reports a verdict; the service then ranks an accepted run on its
// board with the store's best-score rules and marks it verified with its standing. A verifier
// that dies loses its lease when the lease runs out, and the run goes to another: every run is
// verified at least once, and ranking it twice changes nothing.
//
// Every call may come from any thread, and the verifiers may be other processes on the same
// store. A failure of the storage throws StoreError (store.h).
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace korvane::leaderboard {

// What a player uploaded: the claimed score and the replay file's bytes as they came.
struct RunSubmission {
  std::string runId;  // 32 hex digits from the secure generator (NewPlayerId's form)
  std::string board;
  std::string playerId;
  std::string playerName;  // for the board's list, as the store keeps it
  uint64_t claimedScore = 0;
  std::string replay;
};

// A run handed to one verifier until `leaseUntil`.
struct LeasedRun {
  RunSubmission run;
  std::string worker;
  std::chrono::system_clock::time_point submitted;
  std::chrono::system_clock::time_point leaseUntil;
  int attempt = 1;  // 1 for its first lease; more after leases that ran out
};

// A verifier's answer: accepted, or refused with a reason a person can read.
struct Verdict {
  bool accepted = false;
  std::string reason;  // refused only
  // Accepted: a digest of what was played (every frame's time, screen and pointer, every
  // step's pointer), the same however the file is encoded. One run is one player's: a replay
  // downloaded from the board and sent with another token plays the same.
  std::string runDigest;
};

inline constexpr const char* kAnotherPlayersRun = "the run was already ranked for another player";

// An accepted run the service has still to put on its board.
struct AcceptedRun {
  std::string runId;
  std::string board;
  std::string playerId;
  std::string playerName;
  uint64_t score = 0;
};

struct RunStatus {
  enum class Kind { Pending, Verified, Refused } kind = Kind::Pending;
  std::string board;
  std::string playerId;
  Standing standing;   // Verified: the player's best on the board and its rank, once ranked
  std::string reason;  // Refused
};

class VerifyQueue {
 public:
  virtual ~VerifyQueue() = default;

  // Stores the run as pending; returns once it is stored durably.
  virtual void Enqueue(const RunSubmission& run) = 0;
  // The oldest pending run, leased to `worker` for `lease`; nothing when none is waiting.
  virtual std::optional<LeasedRun> Take(const std::string& worker, std::chrono::milliseconds lease) = 0;
  // The verdict on a leased run. False, and nothing changes, when the lease is no longer the
  // worker's (it ran out and another took the run, or the run was decided already). An
  // accepted run whose digest another player's accepted run on the board has is refused
  // instead, with kAnotherPlayersRun: `verdict` is then changed to what was recorded.
  virtual bool Report(const LeasedRun& leased, Verdict& verdict) = 0;
  // Gives every lease that ran out back to the pending runs; how many.
  virtual size_t ReclaimExpired() = 0;

  // Accepted runs not yet on their boards, oldest first.
  virtual std::vector<AcceptedRun> Accepted(size_t most) = 0;
  // The run is on its board with this standing. When its score is the player's best there its
  // replay becomes the one GET .../replays/{player} gives; a replay no longer wanted is dropped.
  virtual void Ranked(const AcceptedRun& run, const Standing& standing) = 0;

  virtual std::optional<RunStatus> Status(const std::string& runId) = 0;
  // The replay of the player's best verified run on the board.
  virtual std::optional<std::string> BestReplay(const std::string& board, const std::string& playerId) = 0;
  // How many runs wait for a verifier (pending or leased): for health and the benchmark.
  virtual size_t Waiting() = 0;
};

// The queue of the store at `address`: a table of the same SQLite file (which other processes,
// korvane-verify among them, may open beside the service), or a Stream with its hashes in the
// same Redis or Redis Cluster (redis_verify_queue.h), for verifiers on any machine. Throws
// StoreError.
std::unique_ptr<VerifyQueue> OpenVerifyQueue(const StoreAddress& address);

}  // namespace korvane::leaderboard
