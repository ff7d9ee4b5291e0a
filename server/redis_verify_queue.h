#pragma once
// The verification queue in Redis, for verifiers on any machine. Every key shares the hash tag
// "{runs}", so the queue sits on one node of a cluster and its scripts run there:
//   korvane:runs:{runs}:queue           a Stream of run ids with the consumer group "verifiers":
//                                       XREADGROUP hands a run to one worker, XACK ends it, and
//                                       XAUTOCLAIM gives a run whose worker went quiet for a
//                                       lease to the next worker that asks; ReclaimExpired puts
//                                       a run whose (shorter) lease ran out back at the end
//   korvane:runs:{runs}:run:ID          a hash: the run, its state, lease and verdict, its replay
//                                       while it is wanted
//   korvane:runs:{runs}:accepted        a sorted set: accepted runs not yet ranked, by upload time
//   korvane:runs:{runs}:digests:BOARD   a hash: an accepted run's digest → its player
//   korvane:runs:{runs}:best:BOARD      a hash: player → "SCORE:RUN ID" of the replay shown
#include "server/redis_cluster.h"
#include "server/verify_queue.h"

namespace korvane::leaderboard {

class RedisVerifyQueue final : public VerifyQueue {
 public:
  explicit RedisVerifyQueue(const StoreAddress& address);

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
  RedisRouter router_;
  RedisScript enqueue_, take_, report_, accepted_, ranked_, reclaim_;
};

}  // namespace korvane::leaderboard
