#pragma once
// The store for scale: Redis, reached through a pool of hiredis connections. Each board is a
// sorted set of best scores plus a hash of the names on it, both under the board's hash tag
// ("korvane:board:{NAME}:best", "korvane:board:{NAME}:names"), so that a Redis Cluster spreads
// boards over its nodes while each board's keys stay on one node and its scripts run there.
// Players live under "korvane:token:HASH". Durability is Redis's own: run it with appendonly;
// on a cluster a write is answered once one replica of its master has it too.
#include <memory>
#include <string>
#include <vector>

#include "server/redis_cluster.h"
#include "server/store.h"

namespace korvane::leaderboard {

class RedisStore final : public Store {
 public:
  explicit RedisStore(const StoreAddress& address);

  void AddPlayer(const Player& player) override;
  std::optional<Player> FindPlayer(const TokenHash& tokenHash) override;
  Standing Submit(const std::string& board, const Player& player, uint64_t score) override;
  std::vector<Entry> Top(const std::string& board, int limit) override;
  std::optional<Entry> Find(const std::string& board, const std::string& playerId) override;
  std::optional<std::string> Problem() override;

  // Whether the server writes every change to its append-only file; read once at start.
  bool AppendOnly() const { return appendOnly_; }

  using Reply = RedisReply;

 private:
  Reply Command(std::string_view key, const std::vector<std::string>& args, bool write = false) {
    return router_->Command(key, args, write);
  }
  Reply Run(const RedisScript& script, const std::vector<std::string>& keysAndArgs, bool write) {
    return router_->Run(script, keysAndArgs, 2, write);
  }
  // A write's result, its outcome noted for Problem().
  template <typename F>
  auto Writing(F&& write);

  std::unique_ptr<RedisRouter> router_;
  bool appendOnly_ = false;
  RedisScript submit_;
  RedisScript find_;
  WriteHealth writes_;
};

}  // namespace korvane::leaderboard
