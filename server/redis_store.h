#pragma once
// The store for scale: Redis, reached through a pool of hiredis connections. Each board is a
// sorted set of best scores plus a hash of the names on it, both under the board's hash tag
// ("korvane:board:{NAME}:best", "korvane:board:{NAME}:names"), so that a Redis Cluster spreads
// boards over its nodes while each board's keys stay on one node and its scripts run there.
// Players live under "korvane:token:HASH". Durability is Redis's own: run it with appendonly.
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

struct redisContext;
struct redisReply;

namespace korvane::leaderboard {

class RedisStore final : public Store {
 public:
  RedisStore(std::string host, int port);
  ~RedisStore() override;

  void AddPlayer(const Player& player) override;
  std::optional<Player> FindPlayer(const TokenHash& tokenHash) override;
  Standing Submit(const std::string& board, const Player& player, uint64_t score) override;
  std::vector<Entry> Top(const std::string& board, int limit) override;
  std::optional<Entry> Find(const std::string& board, const std::string& playerId) override;
  std::optional<std::string> Problem() override;

  // Whether the server writes every change to its append-only file; read once at start.
  bool AppendOnly() const { return appendOnly_; }

  struct ReplyDeleter {
    void operator()(redisReply* r) const;
  };
  using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

 private:
  Reply Command(const std::vector<std::string>& args);
  struct Script {
    const char* body;
    std::string sha1;  // from SCRIPT LOAD: EVALSHA sends 40 characters instead of the body
  };
  Reply Run(const Script& script, const std::vector<std::string>& keysAndArgs);
  // A write's result, its outcome noted for Problem().
  template <typename F>
  auto Writing(F&& write);
  redisContext* Borrow();
  void Return(redisContext* c);

  std::string host_;
  int port_;
  bool appendOnly_ = false;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
  Script submit_;
  Script find_;
  WriteHealth writes_;
};

}  // namespace korvane::leaderboard
