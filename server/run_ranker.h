#pragma once
// Puts the runs that verifiers accepted on their boards: with the store's best-score rules, by
// the service, which owns the store (with SQLite its ranks live in this process's memory, so
// verifiers in other processes only write their verdicts into the queue).
#include <condition_variable>
#include <mutex>
#include <thread>

#include "server/verify_queue.h"

namespace korvane::leaderboard {

class RunRanker {
 public:
  // Looks for accepted runs every `every` until it goes.
  RunRanker(Store& store, VerifyQueue& queue, std::chrono::milliseconds every = std::chrono::milliseconds(20));
  ~RunRanker();
  RunRanker(const RunRanker&) = delete;
  RunRanker& operator=(const RunRanker&) = delete;

  // Ranks what is accepted now; how many. A run that fails to rank stays accepted for the next.
  size_t RankAccepted();

 private:
  Store& store_;
  VerifyQueue& queue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace korvane::leaderboard
