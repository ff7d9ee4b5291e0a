// The service over a real Redis Cluster on the loopback: the slot of a key as Redis computes it,
// several service processes that agree, redirections followed, and a master killed under load
// with no acknowledged score lost.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "server/client.h"
#include "server/local_services.h"
#include "server/redis_cluster.h"

namespace korvane::leaderboard {
namespace {

using Clock = std::chrono::steady_clock;

std::string BestKey(const std::string& board) { return "korvane:board:{" + board + "}:best"; }

class ClusterTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!RedisCluster::Installed())
      GTEST_SKIP() << "redis-server or redis-cli is not installed (scripts/setup installs them)";
    cluster_.emplace();
  }

  // A player signed in through `c`, with its token.
  static std::pair<std::string, std::string> SignIn(Client& c, const std::string& name) {
    Reply r = c.SignIn(name);
    EXPECT_EQ(r.status, 201) << r.text;
    return {r.body.value("player_id", ""), r.body.value("token", "")};
  }

  std::optional<RedisCluster> cluster_;
};

TEST(KeySlot, IsTheSlotRedisGives) {
  if (!RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
  RedisProcess redis(true, {"--cluster-enabled", "yes", "--cluster-config-file", "nodes.conf"});
  const std::string keys[] = {
      "", "a", "123456789", "korvane:token:00ff", BestKey("main"), BestKey("daily.2027-01-02"),
      "{}", "{}x", "}{", "x{", "{user1000}.following", "foo{}{bar}", "foo{{bar}}zap", "foo{bar}{zap}",
      std::string("bin\0ary\xff", 8),
  };
  for (const std::string& key : keys)
    EXPECT_EQ(":" + std::to_string(KeySlot(key)), redis.Command({"CLUSTER", "KEYSLOT", key})) << key;
  // A board's keys share their slot, whatever the board is called.
  EXPECT_EQ(KeySlot(BestKey("main")), KeySlot("korvane:board:{main}:names"));
  EXPECT_EQ(KeySlot("123456789"), 0x31C3 % kClusterSlots);  // CRC16/XMODEM's check value
}

TEST_F(ClusterTest, ServicesOverOneClusterGiveTheSameAnswers) {
  LeaderboardProcess a(cluster_->url(), {"--rate", "1000000"});
  LeaderboardProcess b(cluster_->url(), {"--rate", "1000000"});
  Client ca("127.0.0.1", a.port());
  Client cb("127.0.0.1", b.port());
  // Players signed in on either, posting on both, to boards spread over the masters.
  std::vector<std::pair<std::string, std::string>> players;
  for (int p = 0; p < 6; ++p) players.push_back(SignIn(p % 2 ? ca : cb, "player " + std::to_string(p)));
  const std::vector<std::string> boards{"main", "daily", "weekly", "b3", "b4", "b5"};
  std::set<int> masters;
  for (const std::string& board : boards) masters.insert(cluster_->MasterOf(KeySlot(BestKey(board))));
  EXPECT_GE(masters.size(), 2u) << "the boards should sit on more than one master";
  for (size_t p = 0; p < players.size(); ++p)
    for (size_t k = 0; k < boards.size(); ++k) {
      Client& c = (p + k) % 2 ? ca : cb;
      const uint64_t score = 100 * p + 10 * k;
      Reply r = c.Submit(boards[k], players[p].second, score);
      ASSERT_EQ(r.status, 200) << r.text;
      // A lower score later, through the other service: the better one stays.
      Reply lower = ((p + k) % 2 ? cb : ca).Submit(boards[k], players[p].second, score / 2);
      ASSERT_EQ(lower.status, 200) << lower.text;
      EXPECT_EQ(lower.body["best"], score);
    }
  for (const std::string& board : boards) {
    Reply ta = ca.Top(board, 10);
    Reply tb = cb.Top(board, 10);
    ASSERT_EQ(ta.status, 200) << ta.text;
    EXPECT_EQ(ta.body, tb.body);
    EXPECT_EQ(ta.body["entries"].size(), players.size());
    EXPECT_EQ(ta.body["entries"][0]["name"], "player 5");
    for (const auto& [id, token] : players) {
      Reply pa = ca.Player(board, id);
      ASSERT_EQ(pa.status, 200) << pa.text;
      EXPECT_EQ(pa.body, cb.Player(board, id).body);
    }
  }
  Reply health = cb.Get("/v1/health");
  EXPECT_EQ(health.status, 200) << health.text;
}

// A board's slot moved by hand from one master to another, its keys with it: while it moves,
// the old master answers ASK for keys it no longer has, and once moved, MOVED.
TEST_F(ClusterTest, FollowsASlotThatMoves) {
  LeaderboardProcess service(cluster_->url(), {"--rate", "1000000"});
  Client c("127.0.0.1", service.port());
  const auto [id, token] = SignIn(c, "mover");
  ASSERT_EQ(c.Submit("moving", token, 500).status, 200);
  const int slot = KeySlot(BestKey("moving"));
  const int from = cluster_->MasterOf(slot);
  int to = 0;
  for (int port : cluster_->ports())
    if (to == 0 && port != from && cluster_->Cli(port, {"ROLE"}).starts_with("master")) to = port;
  ASSERT_NE(to, 0);
  const auto nodeId = [&](int port) {
    const std::string line = cluster_->Cli(port, {"CLUSTER", "MYID"});
    return line.substr(0, line.find('\n'));
  };
  const std::string s = std::to_string(slot);
  ASSERT_EQ(cluster_->Cli(to, {"CLUSTER", "SETSLOT", s, "IMPORTING", nodeId(from)}), "OK\n");
  ASSERT_EQ(cluster_->Cli(from, {"CLUSTER", "SETSLOT", s, "MIGRATING", nodeId(to)}), "OK\n");
  ASSERT_EQ(cluster_->Cli(from, {"MIGRATE", "127.0.0.1", std::to_string(to), "", "0", "5000", "KEYS",
                                 BestKey("moving"), "korvane:board:{moving}:names"}),
            "OK\n");
  // Mid-move: the keys are on `to`, which only answers after ASKING.
  Reply during = c.Submit("moving", token, 700);
  ASSERT_EQ(during.status, 200) << during.text;
  EXPECT_EQ(during.body["best"], 700);
  for (int port : cluster_->ports())
    cluster_->Cli(port, {"CLUSTER", "SETSLOT", s, "NODE", nodeId(to)});
  Reply after = c.Submit("moving", token, 600);
  ASSERT_EQ(after.status, 200) << after.text;
  EXPECT_EQ(after.body["best"], 700);
  Reply found = c.Player("moving", id);
  EXPECT_EQ(found.body["best"], 700) << found.text;
  EXPECT_EQ(cluster_->MasterOf(slot), to);
}

TEST_F(ClusterTest, AKilledMasterLosesNoAcknowledgedScore) {
  LeaderboardProcess service(cluster_->url(), {"--rate", "1000000"});
  Client setup("127.0.0.1", service.port());
  // One board per thread, and the first on the master that is killed: one that does not hold
  // the health check's own key, which must still see it down.
  constexpr int kThreads = 6;
  std::vector<std::string> boards;
  for (int t = 0; t < kThreads; ++t) boards.push_back("failover" + std::to_string(t));
  const int healthMaster = cluster_->MasterOf(KeySlot("korvane:health"));
  for (int n = 0; cluster_->MasterOf(KeySlot(BestKey(boards[0]))) == healthMaster; ++n)
    boards[0] = "failover0." + std::to_string(n);
  const int victim = cluster_->MasterOf(KeySlot(BestKey(boards[0])));
  ASSERT_NE(victim, 0);
  std::vector<std::pair<std::string, std::string>> players;
  for (int t = 0; t < kThreads; ++t) players.push_back(SignIn(setup, "p" + std::to_string(t)));

  struct Tally {
    uint64_t acknowledged = 0;  // the best answered 200
    long ok = 0, failed = 0, okAfterKill = 0;
    double slowest = 0;  // seconds, of any answer
    Clock::time_point firstFailure{}, lastFailure{};
  };
  std::vector<Tally> tallies(kThreads);
  std::atomic<bool> killed{false}, stop{false};
  std::atomic<long> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Client c("127.0.0.1", service.port());
      Tally& tally = tallies[t];
      // Every score is a new best: each is a write that must survive.
      for (uint64_t score = 1; !stop; ++score) {
        const bool afterKill = killed;
        const auto sent = Clock::now();
        Reply r = c.Submit(boards[t], players[t].second, score);
        tally.slowest = std::max(tally.slowest, std::chrono::duration<double>(Clock::now() - sent).count());
        if (r.status == 200) {
          tally.acknowledged = std::max<uint64_t>(tally.acknowledged, r.body["best"]);
          ++tally.ok;
          if (afterKill) ++tally.okAfterKill;
          ++answered;
        } else {
          EXPECT_EQ(r.status, 503) << r.text;
          if (tally.failed++ == 0) tally.firstFailure = Clock::now();
          tally.lastFailure = Clock::now();
        }
      }
    });
  const auto waitFor = [&](auto done, std::chrono::seconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
  };
  const bool loaded = waitFor([&] { return answered >= 300; }, std::chrono::seconds(20));
  const auto killedAt = Clock::now();
  cluster_->Kill(victim);
  killed = true;
  // Before the failover (the cluster's node timeout is a second): the health check names it.
  Reply down = setup.Get("/v1/health");
  EXPECT_EQ(down.status, 503) << down.text;
  EXPECT_NE(down.text.find("127.0.0.1:" + std::to_string(victim)), std::string::npos) << down.text;
  // The load goes on until the killed master's board has been answered again for a while.
  const bool recovered = waitFor([&] { return tallies[0].okAfterKill >= 200; }, std::chrono::seconds(25));
  stop = true;
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(loaded) << "the load did not get going";
  ASSERT_TRUE(recovered) << "the killed master's board was not answered again";
  // Its replica took its place: every master answers again.
  EXPECT_TRUE(waitFor([&] { return setup.Get("/v1/health").status == 200; }, std::chrono::seconds(10)))
      << setup.Get("/v1/health").text;

  long failed = 0, ok = 0;
  double window = 0, slowest = 0;
  for (const Tally& tally : tallies) {
    failed += tally.failed;
    ok += tally.ok;
    slowest = std::max(slowest, tally.slowest);
    if (tally.failed)
      window = std::max(window, std::chrono::duration<double>(tally.lastFailure - killedAt).count());
  }
  std::printf("failover: %ld answered 200, %ld answered 503 (the last %.2f s after the kill), slowest answer %.2f s\n",
              ok, failed, window, slowest);
  RecordProperty("answered_200", std::to_string(ok));
  RecordProperty("answered_503", std::to_string(failed));
  // Failures only in the failover window: a few seconds after the kill at most.
  EXPECT_LT(window, 10.0);
  for (int t = 1; t < kThreads; ++t) {
    if (cluster_->MasterOf(KeySlot(BestKey(boards[t]))) != cluster_->MasterOf(KeySlot(BestKey(boards[0])))) {
      EXPECT_GT(tallies[t].okAfterKill, 0) << "board " << boards[t];
    }
  }

  for (int t = 0; t < kThreads; ++t) {
    Reply r = setup.Player(boards[t], players[t].first);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_GE(r.body["best"].get<uint64_t>(), tallies[t].acknowledged) << boards[t];
  }
}

}  // namespace
}  // namespace korvane::leaderboard
