#pragma once
// The service with its verifiers on a free port over SQLite, signed-in players, and challenge
// replays: recorded by the game's own bot (korvane --headless --bot --daily-date) and taken
// apart record by record, so that a test can edit one and write the file again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/client.h"
#include "server/local_services.h"

namespace korvane::leaderboard {

struct ReplayRecord {
  char type = 0;
  std::string payload;
};

// The records of a replay file ("KREC", the format byte, then records); the format byte kept.
struct ReplayRecords {
  char format = 1;
  std::vector<ReplayRecord> records;

  static ReplayRecords Parse(const std::string& bytes);
  std::string Bytes() const;
  nlohmann::json Header() const;
  void SetHeader(const nlohmann::json& header);
  // The index of the n-th record of a type (0-based), or -1.
  int Find(char type, int nth = 0) const;
};

// A challenge run the bot played for `day` in a data directory of its own.
struct RecordedRun {
  std::string replay;
  uint64_t score = 0;
};
RecordedRun RecordChallengeRun(const std::string& day, const std::string& size = "540x960");

std::string TodayBoard();
std::string DayText(int daysFromToday);

class RunTest : public testing::Test {
 protected:
  // The service with `verifiers` verifiers of its own (0: none; a test starts its own).
  void StartService(int verifiers = 1);
  std::string Db() const { return "sqlite:" + (dir_.path() / "lb.db").string(); }

  struct SignedIn {
    std::string id;
    std::string token;
  };
  SignedIn SignIn(const std::string& name);
  Reply Upload(const std::string& board, const std::string& token, const std::string& score, const std::string& body);
  // The run's status once it is no longer pending (or the last pending one after a minute).
  nlohmann::json Settled(const std::string& runId);
  // Uploads to today's board and waits for the verdict.
  nlohmann::json Verdict(const std::string& token, uint64_t score, const std::string& body);

  Client& client() { return *client_; }

  TempDir dir_;
  std::optional<LeaderboardProcess> server_;
  std::optional<Client> client_;
};

}  // namespace korvane::leaderboard
