#pragma once
// Players by token digest, kept after the first lookup: a player and its token never change, so
// a submission needs no trip to the store to learn who sent it. Bounded: a shard that fills up
// starts again empty. Holds digests and names only, never tokens.
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/store.h"

namespace korvane::leaderboard {

class PlayerCache {
 public:
  static constexpr size_t kShards = 16;
  static constexpr size_t kPerShard = 1 << 14;

  std::optional<Player> Find(const TokenHash& hash);
  void Add(const Player& player);

 private:
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Player> players;  // by the digest's bytes
  };
  static std::string Key(const TokenHash& hash) { return std::string(hash.begin(), hash.end()); }
  Shard& ShardOf(const TokenHash& hash) { return shards_[hash[0] % kShards]; }

  Shard shards_[kShards];
};

}  // namespace korvane::leaderboard
