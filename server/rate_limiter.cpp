#include "server/rate_limiter.h"

#include <algorithm>
#include <functional>

namespace korvane::leaderboard {

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
  Shard& shard = shards_[std::hash<std::string>{}(key) % kShards];
  std::lock_guard lock(shard.mutex);
  const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  // A bucket idle for a second is full again, the same as a new one: drop those now and then,
  // so that the table holds only the players of the last few seconds.
  if (seconds(now - shard.lastSweep) > 10) {
    std::erase_if(shard.buckets, [&](const auto& kv) { return seconds(now - kv.second.last) > 1; });
    shard.lastSweep = now;
  }
  auto [it, added] = shard.buckets.try_emplace(key, Bucket{perSecond_, now});
  Bucket& b = it->second;
  if (!added && now > b.last) {
    b.tokens = std::min(perSecond_, b.tokens + seconds(now - b.last) * perSecond_);
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace korvane::leaderboard
