#pragma once
// Routing over Redis: which of the 16384 slots a key lives in, which master holds each slot,
// and the retries that carry a call over a failover. Redis hashes a key's "{tag}" alone when it
// has a non-empty one, so a board's keys ("korvane:board:{NAME}:…") share one slot and one node.
// A single server is the same with one node that holds every slot.
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/redis_pipeline.h"

namespace korvane::leaderboard {

inline constexpr int kClusterSlots = 16384;

// CRC16 (XMODEM) of the key, or of its hash tag, modulo 16384: what CLUSTER KEYSLOT answers.
uint16_t KeySlot(std::string_view key);

struct RedisEndpoint {
  std::string host;
  int port = 0;
};

// A Lua script, sent by its SHA-1: EVALSHA carries 40 characters instead of the body.
struct RedisScript {
  explicit RedisScript(const char* text);
  const char* body;
  std::string sha1;
};

class RedisRouter {
 public:
  // A cluster (redis-cluster://): the slot map learnt from its seeds (CLUSTER SLOTS), MOVED and
  // ASK followed, and writes answered once one replica of their master has them. Otherwise the
  // one server holds every slot.
  explicit RedisRouter(const StoreAddress& address);

  // Sends one command (RedisCommand) to the master of `key`'s slot. Throws StoreError when it
  // could not be done. A broken connection is tried once more, and a cluster's calls again over
  // a failover for a bounded time: every caller's command must be safe to repeat.
  RedisReply Call(std::string_view key, const std::string& command, bool write);
  // Call, with an error reply thrown as StoreError (NOSCRIPT excepted, for Run).
  RedisReply Command(std::string_view key, const std::vector<std::string>& args, bool write = false);
  // The script on its first `keys` arguments, routed by the first; its body is sent once to a
  // node that does not have it yet (a new master after a failover, a restarted server).
  RedisReply Run(const RedisScript& script, const std::vector<std::string>& keysAndArgs, int keys, bool write);
  bool cluster() const { return cluster_; }
  // The first master of the slot map that does not answer PING, as "redis HOST:PORT: WHY";
  // nothing when every one does. Each is asked once, without the failover's retries; a silent
  // one has the map asked for again, so that a replica promoted in its place is the one asked
  // next time.
  std::optional<std::string> SilentMaster();

 private:
  std::shared_ptr<RedisNode> NodeFor(uint16_t slot);
  std::shared_ptr<RedisNode> NodeAt(const std::string& host, int port);
  // Asks the cluster for its slot map, unless another caller has since `failedAt`.
  void Refresh(std::chrono::steady_clock::time_point failedAt);
  bool RefreshFrom(const RedisEndpoint& endpoint);

  const bool cluster_;
  const std::vector<RedisEndpoint> seeds_;
  std::shared_mutex mutex_;  // guards the two below
  std::map<std::pair<std::string, int>, std::shared_ptr<RedisNode>> nodes_;
  std::array<std::shared_ptr<RedisNode>, kClusterSlots> slots_;
  std::mutex refreshing_;
  std::chrono::steady_clock::time_point refreshed_{};
};

}  // namespace korvane::leaderboard
