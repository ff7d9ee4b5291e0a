/*
 * Looks up and stores players under the lock of a single shard, picked by the digest's first byte,
 * so work on different shards never waits for each other.
 */
#include "server/player_cache.h"

namespace korvane::leaderboard {

std::optional<Player> PlayerCache::Find(const TokenHash& hash) {
  Shard& shard = ShardOf(hash);
  std::lock_guard lock(shard.mutex);
  auto it = shard.players.find(Key(hash));
  if (it == shard.players.end()) return std::nullopt;
  return it->second;
}

void PlayerCache::Add(const Player& player) {
  Shard& shard = ShardOf(player.tokenHash);
  std::lock_guard lock(shard.mutex);
  // Tested before the insert, so even re-adding a player already held empties a full shard.
  if (shard.players.size() >= kPerShard) shard.players.clear();
  shard.players.insert_or_assign(Key(player.tokenHash), player);
}

}  // namespace korvane::leaderboard
