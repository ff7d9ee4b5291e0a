// Verifiers on other machines than the service, over one Redis: a korvane-verify killed while
// it plays a run loses the run, once its lease has passed, to another korvane-verify, which
// verifies it; the run is ranked once.
#include <signal.h>

#include "verify/run_fixture.h"

namespace korvane::leaderboard {
namespace {

class RedisVerifiers : public RunTest {
 protected:
  void SetUp() override {
    if (!RedisProcess::Installed()) GTEST_SKIP() << "redis-server is not installed";
    redis_.emplace(true);
    server_.emplace(redis_->url(), std::vector<std::string>{"--verifiers", "0"});
    client_.emplace("127.0.0.1", server_->port());
  }
  void TearDown() override {  // the service before its Redis
    client_.reset();
    server_.reset();
  }
  ChildProcess Verifier(std::vector<std::string> limits) {
    std::vector<std::string> args{KORVANE_VERIFY_BINARY, "--db", redis_->url()};
    args.insert(args.end(), limits.begin(), limits.end());
    return ChildProcess(args, true);
  }
  std::optional<RedisProcess> redis_;
};

TEST_F(RedisVerifiers, ARunOfAKilledVerifierIsVerifiedOnceByAnother) {
  const RecordedRun run = RecordChallengeRun(DayText(0));
  ASSERT_GT(run.score, 0u);
  const SignedIn ada = SignIn("Ada");
  Reply upload = Upload(TodayBoard(), ada.token, std::to_string(run.score), run.replay);
  ASSERT_EQ(upload.status, 202) << upload.text;
  const std::string runId = upload.body.value("run_id", "");
  const std::string runKey = "korvane:runs:{runs}:run:" + runId;

  // The one killed holds a lease of two seconds, to keep the test short (a verifier's own is
  // its wall limit and 20 s more); the other has the usual limits, so that a busy machine cannot
  // make it refuse the run. The run comes back when the dead verifier's lease has passed (the
  // queue test covers a claim by XAUTOCLAIM).
  ChildProcess first = Verifier({"--lease-seconds", "2"});
  // Killed once it holds the run: it is playing it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (redis_->Command({"HEXISTS", runKey, "worker"}) != ":1" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(redis_->Command({"HEXISTS", runKey, "worker"}), ":1") << "the first verifier never took the run";
  first.Signal(SIGKILL);
  EXPECT_EQ(first.Wait(), 128 + SIGKILL);
  EXPECT_EQ(client().Get("/v1/runs/" + runId).body["status"], "pending");

  ChildProcess second = Verifier({});
  const nlohmann::json verdict = Settled(runId);
  EXPECT_EQ(verdict, (nlohmann::json{{"status", "verified"}, {"best", run.score}, {"rank", 1}}));
  const nlohmann::json board = client().Top(TodayBoard(), 10).body;
  ASSERT_EQ(board["entries"].size(), 1u) << board.dump();
  EXPECT_EQ(board["entries"][0]["player_id"], ada.id);
}

}  // namespace
}  // namespace korvane::leaderboard
