#pragma once
// The client of the korvane-leaderboard service. Requests run on a worker thread; answers come
// back from Poll on the main thread. The player's token is a secret: it lives in the data
// directory ("leaderboard_token.json", readable by its owner only), per server address, and is
// never logged, shown or put into an error message.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/game_service.h"
#include "services/service_worker.h"

namespace korvane {

inline constexpr const char* kLeaderboardTokenFile = "leaderboard_token.json";

class NetworkGameService : public GameService {
 public:
  // `server` must pass Http::IsBaseUrl; `tokenFile` is where the player's token is kept.
  NetworkGameService(std::string server, std::filesystem::path tokenFile);
  ~NetworkGameService() override;

  std::string Describe() const override { return server_; }
  bool IsSignedIn() const override { return signedIn_; }
  std::string PlayerName() const override { return signedIn_ ? player_.name : std::string(); }
  void SignIn(std::string name, Done done) override;
  void SubmitScore(std::string board, int64_t score, int64_t context, Done done) override;
  void LoadLeaderboard(std::string board, int limit, PageDone done) override;
  // Uploads the replay, then asks for the run's status every `RunPolling::interval` until the
  // service has an answer, for at most `RunPolling::limit`: then the run stays pending.
  void SubmitRun(std::string board, int64_t score, std::string replay, RunDone done) override;
  void Poll() override;
  void Drain() override { worker_->Drain(); }
  // A request still out when the service goes is left to its deadline, on the worker alone.
  bool DrainFor(std::chrono::milliseconds limit) override { return worker_->Drain(limit); }

  struct Player {
    std::string id, name, token;
  };

  struct RunPolling {
    std::chrono::milliseconds interval{1000};
    std::chrono::milliseconds limit{120000};
  };
  void SetRunPolling(RunPolling polling) { polling_ = polling; }

 private:
  using Clock = std::chrono::steady_clock;
  // A run the service is still checking. Main thread.
  struct PendingRun {
    std::string id;
    RunDone done;
    Clock::time_point next, deadline;
    bool asking = false;  // a status request is out
  };
  void Follow(std::string runId, RunDone done);
  void AskStatus(const std::shared_ptr<PendingRun>& run);

  RunPolling polling_;
  std::vector<std::shared_ptr<PendingRun>> pendingRuns_;
  std::string server_;
  std::filesystem::path tokenFile_;
  bool signedIn_ = false;  // main thread
  Player player_;          // main thread; set at sign-in
  std::unique_ptr<ServiceWorker> worker_;
};

}  // namespace korvane
