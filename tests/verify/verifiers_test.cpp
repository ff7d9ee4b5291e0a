// The verifiers korvane-leaderboard starts beside itself: started again when they stop, and
// gone with the service however it ends.
#include <signal.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "verify/run_fixture.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

// The child processes of `pid`, from /proc.
std::vector<pid_t> Children(pid_t pid) {
  // Linux lists children under the thread that started them, so every thread of the process is
  // read, not just the main one. A process that is already gone makes the directory iterator
  // throw.
  std::vector<pid_t> children;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream in(task.path() / "children");
    for (pid_t child = 0; in >> child;) children.push_back(child);
  }
  return children;
}

// Running: neither gone nor a zombie that no one has reaped yet.
bool Alive(pid_t pid) {
  // The state letter follows the name in parentheses, which may itself hold spaces or a ')', hence
  // the search from the end: in "12 (a) b) S" the last ')' is at 8 and the state at 10. A process
  // that is gone gives empty text and counts as not alive.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() && text[name + 2] != 'Z';
}

TEST(Verifiers, AKilledVerifierIsStartedAgainAndTheVerifiersGoWithAKilledService) {
  TempDir dir;
  const RecordedRun& run = TodaysRun();
  std::optional<LeaderboardProcess> server(std::in_place, "sqlite:" + (dir.path() / "lb.db").string());
  std::vector<pid_t> first = Children(server->process().pid());
  ASSERT_EQ(first.size(), 1u);
  ::kill(first[0], SIGKILL);
  std::vector<pid_t> again;
  // Waits up to about five seconds. The list may be empty between the two verifiers, or still show
  // the killed one until it is reaped; neither counts as a restart.
  for (int i = 0; i < 100 && (again.empty() || again[0] == first[0]); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    again = Children(server->process().pid());
  }
  ASSERT_EQ(again.size(), 1u);
  EXPECT_NE(again[0], first[0]);

  Client client("127.0.0.1", server->port());
  const std::string token = client.SignIn("Ada").body.value("token", "");
  Reply r = client.Post("/v1/leaderboards/" + TodayBoard() + "/runs?score=" + std::to_string(run.score), run.replay,
                        {{"Authorization", "Bearer " + token}, {"Content-Type", "application/x-korvane-replay"}});
  ASSERT_EQ(r.status, 202) << r.text;
  json status = json::object();
  // The empty object reads as pending, so the first poll always happens; a reply without a status
  // is polled again, up to about a minute.
  for (int i = 0; i < 600 && status.value("status", "pending") == "pending"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    status = client.Get("/v1/runs/" + r.body.value("run_id", "")).body;
  }
  EXPECT_EQ(status.value("status", ""), "verified") << status.dump();

  // SIGKILL cannot be caught, so the service gets no chance to stop its verifier, which has to end
  // all the same.
  server->process().Signal(SIGKILL);
  server->process().Wait();
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gone = !Alive(again[0]);
  }
  EXPECT_TRUE(gone) << "korvane-verify outlived its service";
}

}  // namespace
}  // namespace korvane::leaderboard
