#pragma once
// Connections to one Redis server, shared by every thread of the service. Callers that arrive
// while a connection's batch is on its way queue up; when it comes back, the first of them sends
// all that queued in one write and the server answers them in one read: many requests share
// each round trip, and each still gets its own reply only once the server has sent it.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

struct redisContext;
struct redisReply;

namespace korvane::leaderboard {

struct RedisReplyDeleter {
  void operator()(redisReply* r) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyDeleter>;

// The server could not be reached, the connection broke, or a write was not copied to a
// replica in time: the call may have happened or not, and is worth trying again.
struct RedisUnreachable : StoreError {
  using StoreError::StoreError;
};

// One command in Redis's wire format.
std::string RedisCommand(const std::vector<std::string>& args);

class RedisPipeline {
 public:
  RedisPipeline(std::string host, int port) : host_(std::move(host)), port_(port) {}
  ~RedisPipeline();
  RedisPipeline(const RedisPipeline&) = delete;
  RedisPipeline& operator=(const RedisPipeline&) = delete;

  // Sends `commands` back to back (nothing of another caller's between them) and returns their
  // replies. When `replicated` and `write`, the batch ends with WAIT for one replica, and a
  // write that reached none in time throws RedisUnreachable.
  std::vector<RedisReply> Call(const std::vector<std::string>& commands, bool write, bool replicated);
  bool Busy() const { return busy_; }

 private:
  // A caller's place in the queue. Shared with the caller that sends its batch, which wakes it
  // after letting go of the lock: the woken caller then needs no lock to go on, and it may
  // return (and its waiter go) while the sender still holds this one.
  struct Waiter {
    enum State : int { Queued, Lead, Done };
    const std::vector<std::string>* commands = nullptr;
    bool write = false;
    std::vector<RedisReply> replies;
    std::string error;
    std::atomic<int> state{Queued};
    void Wake(State to) {
      state.store(to, std::memory_order_release);
      state.notify_one();
    }
  };
  using WaiterPtr = std::shared_ptr<Waiter>;
  void Send(std::vector<WaiterPtr>& batch, bool replicated);
  void Connect();

  std::string host_;
  int port_;
  std::mutex mutex_;
  std::deque<WaiterPtr> queue_;
  std::atomic<bool> busy_{false};  // written under mutex_
  redisContext* context_ = nullptr;  // only the caller that sends a batch touches it
};

// A few pipelines to one server: a caller takes one that is idle, and then waits on its own
// socket, else the next in turn, where it joins the batch that forms while one is on its way.
class RedisNode {
 public:
  RedisNode(const std::string& host, int port);
  std::vector<RedisReply> Call(const std::vector<std::string>& commands, bool write);
  const std::string& host() const { return host_; }
  int port() const { return port_; }
  // Whether writes wait until a replica has them: when the server has one.
  void SetReplicated(bool on) { replicated_ = on; }

 private:
  std::string host_;
  int port_;
  std::vector<std::unique_ptr<RedisPipeline>> lanes_;
  std::atomic<unsigned> next_{0};
  std::atomic<bool> replicated_{false};
};

}  // namespace korvane::leaderboard
