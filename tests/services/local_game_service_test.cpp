/*
 * Runs the local game service against a leaderboard file in a temporary directory and checks what
 * it stores, ranks and refuses. Calls answer through callbacks, so the fixture's helpers start a
 * call, drain the service and hand back the result as a plain value. A player has to be signed in
 * before a score or a challenge run is taken, and signing in under another name switches the
 * player. Some tests also read the file back with ReadLocalLeaderboard, past the service.
 */
#include "services/local_game_service.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_data_dir.h"

namespace korvane {
namespace {

class LocalGameServiceTest : public test::TempDataDirTest {
 protected:
  std::filesystem::path file() const { return dir_ / kLocalLeaderboardFile; }

  static ServiceResult SignIn(GameService& s, const std::string& name) {
    // Starts as a failure, so a callback that never comes shows up as "no answer". The callback
    // writes to this local by reference, hence the drain before the return.
    ServiceResult out{false, "no answer"};
    s.SignIn(name, [&](const ServiceResult& r) { out = r; });
    s.Drain();
    return out;
  }
  static ServiceResult Submit(GameService& s, int64_t score) {
    ServiceResult out{false, "no answer"};
    s.SubmitScore("main", score, 0, [&](const ServiceResult& r) { out = r; });
    s.Drain();
    return out;
  }
  static LeaderboardPage Load(GameService& s, ServiceResult* result = nullptr) {
    LeaderboardPage out;
    s.LoadLeaderboard("main", 50, [&](const ServiceResult& r, const LeaderboardPage& p) {
      out = p;
      if (result) *result = r;
    });
    s.Drain();
    return out;
  }
};

TEST_F(LocalGameServiceTest, ANameIsAskedForOnceAndTheScoresSurviveReopening) {
  {
    // The inner scope destroys this service before the file is opened a second time, so the name
    // and scores found later can only come from disk.
    LocalGameService service(file());
    ServiceResult first = SignIn(service, "");
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.needsName);
    EXPECT_FALSE(service.IsSignedIn());
    EXPECT_FALSE(Submit(service, 10).ok) << "nothing is stored before the sign-in";

    ASSERT_TRUE(SignIn(service, "  Ada  ").ok);
    EXPECT_EQ(service.PlayerName(), "Ada");
    for (int64_t score : {120, 40, 300}) EXPECT_TRUE(Submit(service, score).ok);
  }
  LocalGameService reopened(file());
  ASSERT_TRUE(SignIn(reopened, "").ok) << "the name chosen before signs in without asking";
  EXPECT_EQ(reopened.PlayerName(), "Ada");
  ASSERT_TRUE(Submit(reopened, 7).ok);

  std::string error;
  auto contents = ReadLocalLeaderboard(file(), error);
  ASSERT_TRUE(contents) << error;
  EXPECT_EQ(contents->player, "Ada");
  // Three runs from the first service and the 7 from the second: the file keeps them all, sorted
  // by score rather than by time.
  ASSERT_EQ(contents->runs.size(), 4u) << "every finished run is kept, best first";
  EXPECT_EQ(contents->runs[0].score, 300);
  EXPECT_EQ(contents->runs[3].score, 7);
}

TEST_F(LocalGameServiceTest, TheBoardShowsEachNamesBestWithSharedRanksAndTheOwnLine) {
  LocalGameService service(file());
  // Bo plays twice and counts once, with 90. The third name would end a string literal if it were
  // pasted into an SQL statement, so it has to be stored as plain data.
  const std::pair<const char*, int64_t> runs[] = {{"Bo", 50}, {"Cy", 80}, {"'); DROP TABLE runs;--", 80}, {"Bo", 90}, {"Ada", 20}};
  for (auto [name, score] : runs) {
    ASSERT_TRUE(SignIn(service, name).ok);
    ASSERT_TRUE(Submit(service, score).ok);
  }
  ServiceResult result;
  LeaderboardPage page = Load(service, &result);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(page.top.size(), 4u);
  EXPECT_EQ(page.top[0].name, "Bo");
  EXPECT_EQ(page.top[0].score, 90);
  EXPECT_EQ(page.top[1].rank, 2);
  EXPECT_EQ(page.top[2].rank, 2) << "equal bests share a rank";
  EXPECT_EQ(page.top[2].score, 80);
  // Ranks run 1, 2, 2, 4: the two players at 80 share second place, and Ada has three players
  // ahead of her.
  EXPECT_EQ(page.top[3].rank, 4);
  EXPECT_EQ(page.playerName, "Ada");
  EXPECT_EQ(page.ownBest, 20);
  EXPECT_EQ(page.ownRank, 4);

  ASSERT_TRUE(SignIn(service, "Dee").ok);
  page = Load(service);
  EXPECT_FALSE(page.ownRank) << "no line for a player without a score";
}

// This machine cannot prove a replay to anyone: a challenge run is ranked on its own board at
// once, as unverified, and the main board does not see it.
TEST_F(LocalGameServiceTest, AChallengeRunIsRankedOnItsBoardUnverified) {
  LocalGameService service(file());
  auto send = [&](int64_t score) {
    RunStatus out{RunStatus::State::Pending, 0, 0, "no answer", false};
    service.SubmitRun("daily-2027-01-02", score, "KREC", [&](const RunStatus& s) { out = s; });
    service.Drain();
    return out;
  };
  EXPECT_EQ(send(10).state, RunStatus::State::Failed) << "nobody signed in";
  ASSERT_TRUE(SignIn(service, "Bo").ok);
  ASSERT_EQ(send(300).state, RunStatus::State::Unverified);
  ASSERT_TRUE(SignIn(service, "Ada").ok);
  RunStatus first = send(200);
  EXPECT_EQ(first.state, RunStatus::State::Unverified);
  EXPECT_TRUE(first.settled);
  EXPECT_EQ(first.best, 200);
  EXPECT_EQ(first.rank, 2);
  // Declarators are evaluated from left to right, so 500 is sent before 100. The weaker run then
  // reports the standing that 500 earned.
  RunStatus better = send(500), worse = send(100);
  EXPECT_EQ(better.rank, 1);
  EXPECT_EQ(worse.best, 500) << "the best counts";
  EXPECT_EQ(worse.rank, 1);
  EXPECT_TRUE(Load(service).top.empty()) << "the main board keeps its own scores";
}

TEST_F(LocalGameServiceTest, AFileThatIsNoDatabaseFailsClearlyAndIsLeftAsItWas) {
  {
    // The file is written and closed before the service first opens it.
    std::FILE* f = std::fopen(file().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not a database, but someone's file", f);
    std::fclose(f);
  }
  LocalGameService service(file());
  ServiceResult r = SignIn(service, "Ada");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("local leaderboard"), std::string::npos) << r.error;
  EXPECT_FALSE(service.IsSignedIn());
  std::string error;
  EXPECT_FALSE(ReadLocalLeaderboard(file(), error));
  EXPECT_FALSE(error.empty());
}

TEST_F(LocalGameServiceTest, ARefusedNameChangesNothing) {
  LocalGameService service(file());
  ASSERT_TRUE(SignIn(service, "Ada").ok);
  // The three escaped bytes are U+202E, the right-to-left override, in UTF-8. The literal is split
  // because b is a hex digit and would otherwise be read as part of the last escape.
  ServiceResult r = SignIn(service, "a\xe2\x80\xae" "b");
  EXPECT_FALSE(r.ok);
  // A refused name is told apart from a missing one, and Ada stays signed in.
  EXPECT_FALSE(r.needsName);
  EXPECT_EQ(service.PlayerName(), "Ada");
}

}  // namespace
}  // namespace korvane
