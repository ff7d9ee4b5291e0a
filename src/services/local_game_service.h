#pragma once
// The game service of one machine: every finished run's score is a row of a SQLite file in
// the data directory ("leaderboard.db"), and signing in is choosing a player name, kept in the
// same file. The board shows each name's best. The file is used by the worker thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/game_service.h"
#include "services/service_worker.h"

struct sqlite3;

namespace korvane {

inline constexpr const char* kLocalLeaderboardFile = "leaderboard.db";

class LocalGameService : public GameService {
 public:
  explicit LocalGameService(std::filesystem::path file);
  ~LocalGameService() override;

  std::string Describe() const override { return "local"; }
  bool IsSignedIn() const override { return signedIn_; }
  std::string PlayerName() const override { return signedIn_ ? name_ : std::string(); }
  void SignIn(std::string name, Done done) override;
  void SubmitScore(std::string board, int64_t score, int64_t context, Done done) override;
  void LoadLeaderboard(std::string board, int limit, PageDone done) override;
  // Ranks the run on its board at once, as a score: this machine cannot prove a replay to
  // anyone, so the answer is Unverified (and the replay is not kept).
  void SubmitRun(std::string board, int64_t score, std::string replay, RunDone done) override;
  void Poll() override { worker_->Poll(); }
  void Drain() override { worker_->Drain(); }

 private:
  // Worker thread only: the open file, or none with the reason in `error`.
  sqlite3* Db(std::string& error);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  bool signedIn_ = false;  // main thread
  std::string name_;       // main thread
  std::unique_ptr<ServiceWorker> worker_;
};

// What korvane-save lists: the stored player and every run, best first. Opens the file read-only.
struct LocalRun {
  std::string board, name;
  int64_t score = 0;
};
struct LocalLeaderboardContents {
  std::optional<std::string> player;
  std::vector<LocalRun> runs;
};
std::optional<LocalLeaderboardContents> ReadLocalLeaderboard(const std::filesystem::path& file, std::string& error);

}  // namespace korvane
