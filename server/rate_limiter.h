#pragma once
// Submissions per player: a bucket of `perSecond` tokens that refills continuously, so a client
// may send up to a second's worth at once and then `perSecond` a second. In memory, per server:
// behind a load balancer each server counts on its own.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace korvane::leaderboard {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimiter(double perSecond) : perSecond_(perSecond) {}
  // Takes one from key's bucket; false when it is empty.
  bool Allow(const std::string& key, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point last;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket> buckets;
    Clock::time_point lastSweep;
  };
  static constexpr size_t kShards = 16;

  double perSecond_;
  Shard shards_[kShards];
};

}  // namespace korvane::leaderboard
