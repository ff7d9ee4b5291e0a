#include "server/redis_pipeline.h"

#include <hiredis/hiredis.h>

#include <cstring>

namespace korvane::leaderboard {
namespace {

// As many as the clients a busy server has waiting at once, so that each mostly finds an idle
// one and waits on its own socket: a caller woken by another costs a wake-up of its own. Past
// that, batches form (measured with 8 waiting clients: 2 lanes 24,000/s, 4 27,000/s, 8 and 16
// 29,000/s).
constexpr int kLanes = 8;
// How long a write waits for a replica to have it before it counts as failed.
constexpr const char* kReplicaWaitMs = "1000";

}  // namespace

void RedisReplyDeleter::operator()(redisReply* r) const { freeReplyObject(r); }

std::string RedisCommand(const std::vector<std::string>& args) {
  std::string wire = "*" + std::to_string(args.size()) + "\r\n";
  for (const std::string& a : args) wire += "$" + std::to_string(a.size()) + "\r\n" + a + "\r\n";
  return wire;
}

RedisPipeline::~RedisPipeline() {
  if (context_) redisFree(context_);
}

std::vector<RedisReply> RedisPipeline::Call(const std::vector<std::string>& commands, bool write, bool replicated) {
  const auto self = std::make_shared<Waiter>();
  self->commands = &commands;
  self->write = write;
  std::unique_lock lock(mutex_);
  queue_.push_back(self);
  if (busy_) {
    lock.unlock();
    int state = Waiter::Queued;
    while ((state = self->state.load(std::memory_order_acquire)) == Waiter::Queued) self->state.wait(Waiter::Queued);
    if (state == Waiter::Lead) lock.lock();
  }
  if (self->state.load(std::memory_order_acquire) != Waiter::Done) {
    // This caller sends what has queued, its own commands among them, and hands the batch
    // after it to the first caller still waiting.
    busy_ = true;
    std::vector<WaiterPtr> batch(queue_.begin(), queue_.end());
    queue_.clear();
    lock.unlock();
    Send(batch, replicated);
    lock.lock();
    WaiterPtr next;
    if (queue_.empty()) busy_ = false;
    else next = queue_.front();
    lock.unlock();
    if (next) next->Wake(Waiter::Lead);
    for (const WaiterPtr& w : batch)
      if (w != self) w->Wake(Waiter::Done);
  }
  if (!self->error.empty()) throw RedisUnreachable("redis " + host_ + ":" + std::to_string(port_) + ": " + self->error);
  return std::move(self->replies);
}

void RedisPipeline::Connect() {
  const timeval connectTimeout{1, 0};
  const timeval commandTimeout{5, 0};
  context_ = redisConnectWithTimeout(host_.c_str(), port_, connectTimeout);
  if (!context_ || context_->err) {
    const std::string why = context_ ? context_->errstr : "out of memory";
    if (context_) redisFree(context_);
    context_ = nullptr;
    throw RedisUnreachable("connect: " + why);
  }
  redisSetTimeout(context_, commandTimeout);
}

void RedisPipeline::Send(std::vector<WaiterPtr>& batch, bool replicated) {
  const auto fail = [&](const std::string& why) {
    for (const WaiterPtr& w : batch) {
      w->replies.clear();
      w->error = why;
    }
  };
  if (!context_) {
    try {
      Connect();
    } catch (const RedisUnreachable& e) {
      return fail(e.what());
    }
  }
  bool writes = false;
  for (const WaiterPtr& w : batch) {
    writes = writes || w->write;
    for (const std::string& command : *w->commands) redisAppendFormattedCommand(context_, command.data(), command.size());
  }
  const bool waitForReplica = writes && replicated;
  if (waitForReplica) redisAppendCommand(context_, "WAIT 1 %s", kReplicaWaitMs);
  // The next reply, or nothing once the connection broke (then dropped, to be made again).
  const auto next = [&]() -> RedisReply {
    void* reply = nullptr;
    if (redisGetReply(context_, &reply) == REDIS_OK) return RedisReply(static_cast<redisReply*>(reply));
    const std::string why = context_->errstr;
    redisFree(context_);
    context_ = nullptr;
    fail(why);
    return nullptr;
  };
  for (const WaiterPtr& w : batch)
    for (size_t i = 0; i < w->commands->size(); ++i) {
      RedisReply reply = next();
      if (!reply) return;
      w->replies.push_back(std::move(reply));
    }
  if (!waitForReplica) return;
  RedisReply copies = next();
  if (!copies) return;
  if (copies->type == REDIS_REPLY_INTEGER && copies->integer >= 1) return;
  // The writes happened on this server but no replica has them: a failover could lose them.
  for (const WaiterPtr& w : batch)
    if (w->write) {
      w->replies.clear();
      w->error = "no replica took the write in time";
    }
}

RedisNode::RedisNode(const std::string& host, int port) : host_(host), port_(port) {
  for (int i = 0; i < kLanes; ++i) lanes_.push_back(std::make_unique<RedisPipeline>(host, port));
}

std::vector<RedisReply> RedisNode::Call(const std::vector<std::string>& commands, bool write) {
  RedisPipeline* lane = nullptr;
  for (auto& l : lanes_)
    if (!l->Busy()) {
      lane = l.get();
      break;
    }
  if (!lane) lane = lanes_[next_++ % lanes_.size()].get();
  return lane->Call(commands, write, replicated_);
}

}  // namespace korvane::leaderboard
