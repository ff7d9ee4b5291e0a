// Kill -9 during a load of submissions, then restart: every score that was answered 200 is there.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "server/service_fixture.h"

namespace korvane::leaderboard {
namespace {

using Durability = ServiceTest;

TEST_P(Durability, EveryAcknowledgedScoreSurvivesAKill) {
  StartServer({"--rate", "1000000"});
  constexpr int kThreads = 4;
  std::vector<SignedIn> players;
  for (int t = 0; t < kThreads; ++t) players.push_back(SignIn("p" + std::to_string(t)));
  std::vector<uint64_t> acknowledged(kThreads, 0);
  std::vector<uint64_t> sent(kThreads, 0);
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      Client c("127.0.0.1", server_->port());
      // New bests alternate with a score that is none: the best answered to either must survive.
      for (uint64_t score = 1;; ++score) {
        sent[t] = score;
        for (uint64_t posted : {score, uint64_t{0}}) {
          Reply r = c.Submit("crash", players[t].token, posted);
          if (r.status != 200) return;  // the server is gone
          acknowledged[t] = std::max<uint64_t>(acknowledged[t], r.body["best"]);
          ++answered;
        }
      }
    });
  // Under load, and well into it, before the kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (answered < 200 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server_->process().Signal(SIGKILL);
  EXPECT_EQ(server_->process().Wait(), 128 + SIGKILL);
  for (std::thread& t : threads) t.join();
  ASSERT_GE(answered, 200) << "the load did not get going";
  if (redis_) {
    redis_->Kill();
    redis_->Start();
  }

  StartServer();
  std::vector<uint64_t> bests;
  for (int t = 0; t < kThreads; ++t) bests.push_back(client().Player("crash", players[t].id).body.value("best", uint64_t{0}));
  for (int t = 0; t < kThreads; ++t) {
    Reply r = client().Player("crash", players[t].id);
    ASSERT_EQ(r.status, 200) << r.text;
    const uint64_t best = r.body["best"];
    EXPECT_GE(best, acknowledged[t]) << "player " << t;
    EXPECT_LE(best, sent[t]) << "player " << t;
    // Ranks come back with the scores (the SQLite store rebuilds them from the file).
    EXPECT_EQ(r.body["rank"], 1 + std::count_if(bests.begin(), bests.end(), [&](uint64_t b) { return b > best; }));
    // The player and the token survived too.
    EXPECT_EQ(client().Submit("crash", players[t].token, 1).body["best"], best);
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, Durability, testing::Values(Backend::Sqlite, Backend::Redis), BackendName);

}  // namespace
}  // namespace korvane::leaderboard
