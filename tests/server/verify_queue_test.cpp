// The verification queue, in SQLite and in Redis: leases, verdicts, leases that run out, and
// the replay kept for a player's best.
#include "server/sqlite_verify_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "server/local_services.h"
#include "server/service_fixture.h"

namespace korvane::leaderboard {
namespace {

using namespace std::chrono_literals;

// Runs every test of this fixture against the store named by its parameter, reached only through
// the VerifyQueue interface, so both stores are held to the same rules.
class VerifyQueueTest : public testing::TestWithParam<Backend> {
 protected:
  // The skip for a missing redis-server happens before queue_ is set; GoogleTest then leaves the
  // test body out, so no test meets a null queue.
  void SetUp() override {
    StoreAddress address;
    if (GetParam() == Backend::Redis) {
      if (!RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
      redis_.emplace(true);
      address.kind = StoreAddress::Kind::Redis;
      address.nodes = {{"127.0.0.1", redis_->port()}};
    } else {
      address.path = (dir_.path() / "lb.db").string();
    }
    queue_ = OpenVerifyQueue(address);
  }
  // Name and replay are built from the arguments, so a test can tell whose data came back:
  // Run("a", "p1", 10) carries "name of p1" and "replay of a".
  RunSubmission Run(const std::string& id, const std::string& player, uint64_t score) {
    return RunSubmission{id, "daily-2027-01-02", player, "name of " + player, score, "replay of " + id};
  }
  // Members are destroyed in reverse order: the queue closes first, then the Redis process ends,
  // and the directory holding the database goes last. Keep this order when adding members.
  TempDir dir_;
  std::optional<RedisProcess> redis_;
  std::unique_ptr<VerifyQueue> queue_;
};

TEST_P(VerifyQueueTest, RunsAreLeasedOnceOldestFirstAndDecidedOnlyByTheirLeaseHolder) {
  queue_->Enqueue(Run("a", "p1", 10));
  // Sets the two arrival times apart, so the expected order of a before b does not hang on a tie.
  std::this_thread::sleep_for(2ms);
  queue_->Enqueue(Run("b", "p2", 20));
  EXPECT_EQ(queue_->Waiting(), 2u);
  std::optional<LeasedRun> first = queue_->Take("w1", 60s);
  std::optional<LeasedRun> second = queue_->Take("w2", 60s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->run.runId, "a");
  EXPECT_EQ(first->run.replay, "replay of a");
  EXPECT_EQ(first->run.claimedScore, 10u);
  EXPECT_EQ(second->run.runId, "b");
  EXPECT_FALSE(queue_->Take("w3", 60s)) << "every run is leased";

  // Only the worker differs from the real lease, so the refusal below can come from nothing else.
  // The holder's own report still counts afterwards: the failed attempt left the lease as it was.
  LeasedRun stranger = *first;
  stranger.worker = "w2";
  Verdict accept{true, "", ""};
  EXPECT_FALSE(queue_->Report(stranger, accept)) << "not its lease";
  Verdict refused{false, "a replay of another day", ""};
  EXPECT_TRUE(queue_->Report(*first, refused));
  EXPECT_FALSE(queue_->Report(*first, accept)) << "decided already";
  EXPECT_EQ(queue_->Status("a")->kind, RunStatus::Kind::Refused);
  EXPECT_EQ(queue_->Status("a")->reason, "a replay of another day");

  EXPECT_TRUE(queue_->Report(*second, accept));
  EXPECT_EQ(queue_->Status("b")->kind, RunStatus::Kind::Pending) << "accepted, not yet on the board";
  std::vector<AcceptedRun> accepted = queue_->Accepted(10);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].score, 20u);
  EXPECT_EQ(accepted[0].playerName, "name of p2");
  // Ranked closes the run: it leaves the accepted list, and the standing given here is what Status
  // returns from then on.
  queue_->Ranked(accepted[0], Standing{20, 1});
  EXPECT_TRUE(queue_->Accepted(10).empty());
  const RunStatus b = *queue_->Status("b");
  EXPECT_EQ(b.kind, RunStatus::Kind::Verified);
  EXPECT_EQ(b.standing.best, 20u);
  EXPECT_EQ(b.playerId, "p2");
  EXPECT_EQ(queue_->Waiting(), 0u);
  EXPECT_FALSE(queue_->Status("c"));
}

TEST_P(VerifyQueueTest, ALeaseThatRunsOutGoesToAnotherWorkerAndTheLastOneRefusesTheRun) {
  queue_->Enqueue(Run("a", "p1", 10));
  // A lease of 1 ms is over after the 5 ms sleep, so the reclaim finds exactly one.
  std::optional<LeasedRun> lost = queue_->Take("w1", 1ms);
  ASSERT_TRUE(lost);
  std::this_thread::sleep_for(5ms);
  EXPECT_EQ(queue_->ReclaimExpired(), 1u);
  std::optional<LeasedRun> again = queue_->Take("w2", 60s);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->attempt, 2);
  Verdict accepted{true, "", ""};
  EXPECT_FALSE(queue_->Report(*lost, accepted)) << "the first lease ran out";
  EXPECT_TRUE(queue_->Report(*again, accepted));

  queue_->Enqueue(Run("hang", "p2", 10));
  // Each turn uses up one lease. The reclaim after the last allowed one refuses the run instead of
  // putting it back, so the Take that follows finds nothing.
  for (int i = 0; i < kMaxLeases; ++i) {
    ASSERT_TRUE(queue_->Take("w", 1ms)) << i;
    std::this_thread::sleep_for(5ms);
    queue_->ReclaimExpired();
  }
  EXPECT_FALSE(queue_->Take("w", 60s));
  EXPECT_EQ(queue_->Status("hang")->kind, RunStatus::Kind::Refused);
}

TEST_P(VerifyQueueTest, OnlyTheRunOfThePlayersBestKeepsItsReplay) {
  // Takes one run through the whole queue. The caller supplies the best that a board would have
  // answered, since no board takes part here.
  const auto rank = [&](const std::string& id, uint64_t score, uint64_t best) {
    queue_->Enqueue(Run(id, "p1", score));
    std::optional<LeasedRun> l = queue_->Take("w", 60s);
    ASSERT_TRUE(l);
    Verdict accepted{true, "", ""};
    ASSERT_TRUE(queue_->Report(*l, accepted));
    // Earlier runs have all been ranked by now, so the single accepted run is the one just
    // reported.
    queue_->Ranked(queue_->Accepted(1).at(0), Standing{best, 1});
  };
  EXPECT_FALSE(queue_->BestReplay("daily-2027-01-02", "p1"));
  rank("first", 50, 50);
  EXPECT_EQ(queue_->BestReplay("daily-2027-01-02", "p1"), "replay of first");
  // A score of 40 under a best of 50 is not the best run, and an equal 50 comes too late: neither
  // replaces the stored replay.
  rank("lower", 40, 50);
  rank("equal", 50, 50);
  EXPECT_EQ(queue_->BestReplay("daily-2027-01-02", "p1"), "replay of first") << "the first run of the best stays";
  rank("better", 60, 60);
  EXPECT_EQ(queue_->BestReplay("daily-2027-01-02", "p1"), "replay of better");
  EXPECT_FALSE(queue_->BestReplay("daily-2027-01-03", "p1"));
  EXPECT_FALSE(queue_->BestReplay("daily-2027-01-02", "p2"));
}

TEST_P(VerifyQueueTest, ARunAcceptedForOnePlayerIsRefusedForAnother) {
  const auto report = [&](const std::string& id, const std::string& player, const std::string& digest) {
    queue_->Enqueue(Run(id, player, 10));
    std::optional<LeasedRun> l = queue_->Take("w", 60s);
    Verdict v{true, "", digest};
    // Report returns whether the lease counted, not whether the run was accepted. It can turn the
    // verdict it is handed into a refusal, which is why v is returned after the call.
    EXPECT_TRUE(l && queue_->Report(*l, v)) << id;
    return v;
  };
  EXPECT_TRUE(report("ada", "p1", "same").accepted);
  EXPECT_TRUE(report("ada again", "p1", "same").accepted) << "her own run, sent twice";
  const Verdict eve = report("eve", "p2", "same");
  EXPECT_FALSE(eve.accepted);
  EXPECT_EQ(eve.reason, kAnotherPlayersRun);
  EXPECT_EQ(queue_->Status("eve")->reason, kAnotherPlayersRun);
  EXPECT_TRUE(report("eve's own", "p2", "other").accepted);
  // Ada's two runs and Eve's own one; the copied run is not among them.
  EXPECT_EQ(queue_->Accepted(10).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifyQueueTest, testing::Values(Backend::Sqlite, Backend::Redis), BackendName);

}  // namespace
}  // namespace korvane::leaderboard
