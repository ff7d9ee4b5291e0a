// Many callers on the few connections of one Redis server: each gets its own replies, in its
// own order, however the batches formed; and when the server goes, every caller returns.
#include "server/redis_pipeline.h"

#include <gtest/gtest.h>
#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "server/local_services.h"

namespace korvane::leaderboard {
namespace {

// More callers than the node has connections, so that most of them queue behind a batch.
constexpr int kPipelineCallers = 48;

TEST(RedisPipeline, CallersPastTheConnectionsShareThemAndEachGetsItsOwnReplies) {
  if (!RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
  RedisProcess redis(true);
  RedisNode node("127.0.0.1", redis.port());
  constexpr int kCalls = 150;
  std::vector<std::vector<long long>> counts(kPipelineCallers);
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kPipelineCallers; ++t)
    callers.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        const std::string mine = std::to_string(t) + ":" + std::to_string(i);
        // Two commands of one call go back to back: the echo first, then the count.
        std::vector<RedisReply> r =
            node.Call({RedisCommand({"ECHO", mine}), RedisCommand({"INCR", "korvane:test:calls"})}, true);
        if (r.size() != 2 || r[0]->type != REDIS_REPLY_STRING || std::string(r[0]->str, r[0]->len) != mine ||
            r[1]->type != REDIS_REPLY_INTEGER)
          ++wrong;
        else
          counts[t].push_back(r[1]->integer);
      }
    });
  for (std::thread& c : callers) c.join();
  EXPECT_EQ(wrong, 0);
  // Every INCR answered once, to one caller: no reply was handed to two, none lost.
  std::set<long long> seen;
  for (const auto& c : counts) seen.insert(c.begin(), c.end());
  EXPECT_EQ(seen.size(), size_t{kPipelineCallers} * kCalls);
  EXPECT_EQ(*seen.rbegin(), kPipelineCallers * kCalls);
  // The 48 callers came over the node's eight connections at most.
  std::vector<RedisReply> list = node.Call({RedisCommand({"CLIENT", "LIST"})}, false);
  ASSERT_EQ(list[0]->type, REDIS_REPLY_STRING);
  const std::string clients(list[0]->str, list[0]->len);
  EXPECT_LE(std::count(clients.begin(), clients.end(), '\n'), 8);
}

TEST(RedisPipeline, EveryQueuedCallerReturnsWhenTheServerDies) {
  if (!RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
  RedisProcess redis(true);
  RedisNode node("127.0.0.1", redis.port());
  std::atomic<bool> killed{false};
  std::atomic<int> unreachable{0}, answered{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kPipelineCallers; ++t)
    callers.emplace_back([&] {
      // Calls until one fails after the kill: a caller left waiting would hang the test here.
      for (;;) {
        try {
          node.Call({RedisCommand({"INCR", "korvane:test:calls"})}, true);
          ++answered;
        } catch (const RedisUnreachable&) {
          ++unreachable;
          if (killed) return;
        }
      }
    });
  while (answered < 2000) std::this_thread::yield();
  redis.Kill();
  killed = true;
  for (std::thread& c : callers) c.join();
  EXPECT_GE(unreachable, kPipelineCallers);
}

}  // namespace
}  // namespace korvane::leaderboard
