// A challenge day end to end: a signed-in bot plays it from two data directories at two window
// sizes through the game's own client, both runs are verified and ranked, and a forged
// submission with one of their valid tokens is refused.
#include <fstream>
#include <iterator>

#include "verify/run_fixture.h"

namespace korvane::leaderboard {
namespace {

using nlohmann::json;

struct Played {
  json report;
  std::string token;
  std::string playerId;
  std::string replay;
};

class DailyChallenge : public RunTest {
 protected:
  void SetUp() override { StartService(2); }

  std::vector<std::string> Game(const TempDir& data, std::vector<std::string> args) {
    const std::vector<std::string> common{KORVANE_GAME_BINARY, "--headless", "--leaderboard",
                                          "http://127.0.0.1:" + std::to_string(server_->port()), "--data-dir",
                                          (data.path() / "data").string()};
    args.insert(args.begin(), common.begin(), common.end());
    return args;
  }
  static void Finish(ChildProcess& game) {
    while (game.ReadLine(std::chrono::seconds(120))) {
    }
    EXPECT_EQ(game.Wait(), 0);
  }

  // Signs in through the leaderboard page once, as a player does, then plays today's challenge.
  // A headless run's seconds are the game's, a few milliseconds each: on a loaded machine the
  // sign-in's answer may come after the run has ended, before the profile has kept that the
  // leaderboard was opened (korvane-save shows it), and the player signs in again.
  Played Play(const TempDir& data, const std::string& name, const std::string& size) {
    const auto signedIn = [&] {
      ChildProcess profile({KORVANE_SAVE_BINARY, "profile", (data.path() / "data").string()}, false);
      std::string out;
      while (std::optional<std::string> line = profile.ReadLine(std::chrono::seconds(10))) out += *line;
      profile.Wait();
      const json p = json::parse(out, nullptr, false);
      return p.is_object() && p.value("UpdateLeaderboard", false);
    };
    for (int attempt = 0; attempt < 5 && (attempt == 0 || !signedIn()); ++attempt) {
      ChildProcess signIn(Game(data, {"--page", "leaderboard", "--player-name", name, "--seconds", "5"}), true);
      Finish(signIn);
    }
    EXPECT_TRUE(signedIn()) << name << " did not sign in";
    const std::string report = (data.path() / "report.json").string();
    ChildProcess game(Game(data, {"--bot", "--daily-date", DayText(0), "--size", size, "--report", report}), true);
    Finish(game);
    Played p;
    std::ifstream in(report);
    p.report = json::parse(in, nullptr, false);
    std::ifstream tokenFile(data.path() / "data" / "leaderboard_token.json");
    const json tokens = json::parse(tokenFile, nullptr, false);
    if (tokens.is_object() && tokens.contains("players"))
      for (const auto& [server, player] : tokens["players"].items()) {
        p.token = player.value("token", "");
        p.playerId = player.value("player_id", "");
      }
    std::ifstream replay(data.path() / "data" / "daily_run.krec", std::ios::binary);
    p.replay.assign(std::istreambuf_iterator<char>(replay), std::istreambuf_iterator<char>());
    return p;
  }
};

TEST_F(DailyChallenge, TwoPlayersRunsAtTwoSizesAreVerifiedAndRankedAndAForgeryIsRefused) {
  TempDir first, second;
  const Played ada = Play(first, "Ada", "540x960");
  const Played bob = Play(second, "Bob", "1080x1920");
  for (const Played* p : {&ada, &bob}) {
    ASSERT_TRUE(p->report.is_object());
    EXPECT_EQ(p->report.value("board", ""), TodayBoard());
    EXPECT_EQ(p->report.value("run_over", false), true);
    EXPECT_EQ(p->report.value("verified", json()), true) << p->report.dump();
    EXPECT_FALSE(p->token.empty());
  }
  // One field for everyone, whatever the window: the same bot scores the same.
  EXPECT_EQ(ada.report["score"], bob.report["score"]);
  const json top = client().Top(TodayBoard(), 10).body;
  ASSERT_EQ(top["entries"].size(), 2u) << top.dump();
  for (const json& e : top["entries"]) {
    EXPECT_EQ(e["score"], ada.report["score"]);
    EXPECT_EQ(e["rank"], 1);
  }
  // Each can watch the other's run: the replay the game sent.
  EXPECT_EQ(client().Get("/v1/leaderboards/" + TodayBoard() + "/replays/" + bob.playerId).text, bob.replay);

  const uint64_t score = ada.report["score"];
  const json forged = Verdict(ada.token, score + 1000, ada.replay);
  EXPECT_EQ(forged, (json{{"status", "refused"},
                          {"reason", "the replay plays to " + std::to_string(score) + ", not the claimed " +
                                         std::to_string(score + 1000)}}));
  EXPECT_EQ(client().Submit(TodayBoard(), ada.token, score + 1000).status, 403);
  EXPECT_EQ(client().Top(TodayBoard(), 10).body, top);
}

}  // namespace
}  // namespace korvane::leaderboard
