/*
 * A background thread drains accepted runs from the queue onto the boards in batches, then sleeps
 * until the interval passes or the destructor wakes it.
 */
#include "server/run_ranker.h"

#include <cstdio>

namespace korvane::leaderboard {

RunRanker::RunRanker(Store& store, VerifyQueue& queue, std::chrono::milliseconds every)
    : store_(store), queue_(queue) {
  thread_ = std::thread([this, every] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // Ranking happens unlocked, so the destructor can set the flag while storage is busy.
      lock.unlock();
      try {
        while (RankAccepted() > 0) {
        }
      } catch (const StoreError& e) {
        std::fprintf(stderr, "korvane-leaderboard: storage: %s\n", e.what());
      }
      lock.lock();
      wake_.wait_for(lock, every, [&] { return stopping_; });
    }
  });
}

RunRanker::~RunRanker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or the thread could miss the wake-up between testing the flag and
    // sleeping.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

size_t RunRanker::RankAccepted() {
  constexpr size_t kBatch = 64;
  const std::vector<AcceptedRun> runs = queue_.Accepted(kBatch);
  // Ranking a run again after a failure in between changes nothing: the best is kept.
  for (const AcceptedRun& run : runs)
    queue_.Ranked(run, store_.Submit(run.board, Player{run.playerId, run.playerName, {}}, run.score));
  return runs.size();
}

}  // namespace korvane::leaderboard
