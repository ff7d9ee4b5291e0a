#include "server/redis_pipeline.h"

#include <hiredis/hiredis.h>

#include <cstring>

namespace korvane::leaderboard {
namespace {

constexpr int kLanes = 2;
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
  Waiter self;
  self.commands = &commands;
  self.write = write;
  std::unique_lock lock(mutex_);
  queue_.push_back(&self);
  if (busy_) {
    self.woken.wait(lock, [&] { return self.done || self.lead; });
  }
  if (!self.done) {
    // This caller sends what has queued, its own commands among them, and hands the batch
    // after it to the first caller still waiting.
    busy_ = true;
    std::vector<Waiter*> batch(queue_.begin(), queue_.end());
    queue_.clear();
    lock.unlock();
    Send(batch, replicated);
    lock.lock();
    for (Waiter* w : batch) {
      w->done = true;
      if (w != &self) w->woken.notify_one();
    }
    if (queue_.empty()) {
      busy_ = false;
    } else {
      queue_.front()->lead = true;
      queue_.front()->woken.notify_one();
    }
  }
  lock.unlock();
  if (!self.error.empty()) throw RedisUnreachable("redis " + host_ + ":" + std::to_string(port_) + ": " + self.error);
  return std::move(self.replies);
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

void RedisPipeline::Send(std::vector<Waiter*>& batch, bool replicated) {
  const auto fail = [&](const std::string& why) {
    for (Waiter* w : batch) {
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
  for (Waiter* w : batch) {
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
  for (Waiter* w : batch)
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
  for (Waiter* w : batch)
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
