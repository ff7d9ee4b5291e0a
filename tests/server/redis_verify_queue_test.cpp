// Verifiers on several machines over one Redis: a worker that dies holding a run loses it to the
// next worker that asks once its lease has passed (XAUTOCLAIM), with no one tidying up between,
// and the run is decided once.
#include "server/redis_verify_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "server/local_services.h"

namespace korvane::leaderboard {
namespace {

using namespace std::chrono_literals;

TEST(RedisVerifyQueue, ARunOfAWorkerThatDiedIsTakenByAnotherAndDecidedOnce) {
  if (!RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
  RedisProcess redis(true);
  StoreAddress address;
  address.kind = StoreAddress::Kind::Redis;
  address.nodes = {{"127.0.0.1", redis.port()}};
  // Each worker with connections of its own, as on machines of their own.
  RedisVerifyQueue service(address), dying(address), survivor(address);
  service.Enqueue(RunSubmission{"run1", "daily-2027-01-02", "p1", "Ada", 420, "replay bytes"});
  service.Enqueue(RunSubmission{"run2", "daily-2027-01-02", "p2", "Bob", 10, "other bytes"});

  constexpr auto kLease = 300ms;
  std::optional<LeasedRun> held = dying.Take("worker-a", kLease);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->run.runId, "run1");
  // Within the lease the run stays the dying worker's: the other gets the next one.
  std::optional<LeasedRun> next = survivor.Take("worker-b", kLease);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->run.runId, "run2");
  EXPECT_FALSE(survivor.Take("worker-b", kLease));

  std::this_thread::sleep_for(kLease + 100ms);  // worker-a is gone: its lease passes
  std::optional<LeasedRun> claimed = survivor.Take("worker-b", kLease);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->run.runId, "run1");
  EXPECT_EQ(claimed->run.replay, "replay bytes");
  EXPECT_EQ(claimed->run.claimedScore, 420u);
  EXPECT_EQ(claimed->attempt, 2);
  EXPECT_EQ(service.Waiting(), 2u);

  Verdict accepted{true, "", "digest of run1"};
  EXPECT_TRUE(survivor.Report(*claimed, accepted));
  Verdict late{true, "", "digest of run1"};
  EXPECT_FALSE(dying.Report(*held, late)) << "the dead worker's lease is over";
  EXPECT_EQ(service.Waiting(), 1u);
  std::vector<AcceptedRun> ranked = service.Accepted(10);
  ASSERT_EQ(ranked.size(), 1u) << "accepted once";
  EXPECT_EQ(ranked[0].runId, "run1");
  service.Ranked(ranked[0], Standing{420, 1});
  const RunStatus status = *service.Status("run1");
  EXPECT_EQ(status.kind, RunStatus::Kind::Verified);
  EXPECT_EQ(status.standing.best, 420u);
  EXPECT_EQ(service.BestReplay("daily-2027-01-02", "p1"), "replay bytes");
  EXPECT_EQ(service.Status("run2")->kind, RunStatus::Kind::Pending);
}

}  // namespace
}  // namespace korvane::leaderboard
