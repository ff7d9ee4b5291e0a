/*
 * Plays challenge runs with the game itself and takes their replays through the service's HTTP
 * interface to a verdict. RecordChallengeRun yields replay bytes and the score the game reported;
 * ReplayRecords splits such bytes, lets a test change them and joins them again. Verdict chains
 * Upload and Settled for a signed-in player's token. A client must exist before these fixture
 * methods are called, usually from StartService, since they all go through it.
 */
#include "verify/run_fixture.h"

#include <ctime>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/replay_file.h"
#include "session/daily_challenge.h"

namespace korvane::leaderboard {

using nlohmann::json;

// A record takes 9 bytes beside its payload: the type, a little-endian length in the next four,
// and four after the payload that are skipped, as Bytes has the record written anew. A 16-byte
// payload so moves `at` on by 25. Fewer than five bytes throw at at(4).
ReplayRecords ReplayRecords::Parse(const std::string& bytes) {
  ReplayRecords r;
  r.format = bytes.at(4);
  for (size_t at = 5; at + 9 <= bytes.size();) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1 + i])) << (8 * i);
    // A record cut short ends the parse; the whole ones before it are kept.
    if (at + 9 + length > bytes.size()) break;
    r.records.push_back({bytes[at], bytes.substr(at + 5, length)});
    at += 9 + length;
  }
  return r;
}

std::string ReplayRecords::Bytes() const {
  std::string out = "KREC";
  out.push_back(format);
  for (const ReplayRecord& rec : records) AppendReplayRecord(out, rec.type, rec.payload);
  return out;
}

json ReplayRecords::Header() const { return json::parse(records.at(0).payload); }
void ReplayRecords::SetHeader(const json& header) { records.at(0).payload = header.dump(); }

// `nth` counts down on matching records alone, as && skips the decrement for other types:
// Find('F', 1) passes one 'F' and returns the next.
int ReplayRecords::Find(char type, int nth) const {
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].type == type && nth-- == 0) return static_cast<int>(i);
  return -1;
}

RecordedRun RecordChallengeRun(const std::string& day, const std::string& size) {
  TempDir dir;
  const std::string replay = (dir.path() / "run.krec").string();
  const std::string report = (dir.path() / "report.json").string();
  ChildProcess game({KORVANE_GAME_BINARY, "--headless", "--bot", "--daily-date", day, "--size", size, "--record", replay,
                     "--report", report, "--data-dir", (dir.path() / "data").string()},
                    true);
  while (game.ReadLine(std::chrono::seconds(120))) {
  }
  EXPECT_EQ(game.Wait(), 0);
  std::ifstream in(replay, std::ios::binary);
  RecordedRun run{std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), 0};
  std::ifstream reportIn(report);
  // Without exceptions, a missing or broken report parses to a discarded value, which is no
  // object, so the score stays 0.
  const json figures = json::parse(reportIn, nullptr, false);
  EXPECT_TRUE(figures.is_object() && figures.value("run_over", false)) << "the bot's run did not end";
  if (figures.is_object()) run.score = figures.value("score", uint64_t{0});
  return run;
}

std::string DayText(int daysFromToday) { return ChallengeDayAt(std::time(nullptr) + daysFromToday * 86400).Text(); }
std::string TodayBoard() { return "daily-" + DayText(0); }

void RunTest::StartService(int verifiers) {
  // The client goes before the server it talks to. A second call starts a service over the same
  // database file, since Db() does not change within a test.
  client_.reset();
  server_.reset();
  server_.emplace(Db(), std::vector<std::string>{"--verifiers", std::to_string(verifiers)});
  client_.emplace("127.0.0.1", server_->port());
}

RunTest::SignedIn RunTest::SignIn(const std::string& name) {
  Reply r = client().SignIn(name);
  EXPECT_EQ(r.status, 201) << r.text;
  return {r.body.value("player_id", ""), r.body.value("token", "")};
}

// The score is text, so a test can also send one that is no number.
Reply RunTest::Upload(const std::string& board, const std::string& token, const std::string& score, const std::string& body) {
  return client().Post("/v1/leaderboards/" + board + "/runs?score=" + score, body,
                       {{"Authorization", "Bearer " + token}, {"Content-Type", "application/x-korvane-replay"}});
}

// A body without a status ends the wait at once, since the default "" is not "pending".
json RunTest::Settled(const std::string& runId) {
  json status;
  for (int i = 0; i < 600; ++i) {
    status = client().Get("/v1/runs/" + runId).body;
    if (status.value("status", "") != "pending") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return status;
}

// An upload that is not accepted fails the test and returns its own reply, as there is no run to
// wait for.
json RunTest::Verdict(const std::string& token, uint64_t score, const std::string& body) {
  Reply r = Upload(TodayBoard(), token, std::to_string(score), body);
  EXPECT_EQ(r.status, 202) << r.text;
  if (r.status != 202) return r.body;
  EXPECT_EQ(r.body["status"], "pending");
  EXPECT_EQ(r.body["status_url"], "/v1/runs/" + r.body.value("run_id", ""));
  return Settled(r.body.value("run_id", ""));
}

}  // namespace korvane::leaderboard
